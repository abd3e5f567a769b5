/*
 * Holds the base bitmap, the marks and the background as one state that undo and redo swap whole,
 * and announces changes by signals. An undoable edit first checks its input, then calls
 * checkpoint() to save the state as it still is, and only then assigns through the private
 * setters, which emit the signals. Style setters meet in styleAssigned(), which stores the style
 * and passes it on to the selected mark. Raster edits flatten base and marks into a new bitmap and
 * hand it to replaceBase(). effects_ and textLines_ derive from the base bitmap, so code that puts
 * in another bitmap clears both first.
 */
#include "annotate/document/AnnotateDocument.h"

#include "annotate/document/AnnotateStyleDefaults.h"
#include "annotate/document/AnnotationGeometry.h"
#include "annotate/document/DocumentComposition.h"
#include "annotate/document/RasterEdits.h"
#include "core/Defaults.h"
#include "util/SystemColors.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace {

// A steady clock does not jump when the system time is set, so the gap between two background
// changes is always real elapsed time. Only differences of these values mean anything.
qint64 monotonicMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Compares identity, not pixels: copies that still share their data have the same key, while two
// images made separately differ even when their pixels are equal. That keeps the test cheap enough
// for every undo.
bool sameBitmap(const QImage& a, const QImage& b) {
    return a.cacheKey() == b.cacheKey();
}

// The tools whose colour is not theirs to give: selecting them keeps the current colour.
bool keepsCurrentColor(AnnotationTool tool) {
    switch (tool) {
    case AnnotationTool::select:
    case AnnotationTool::crop:
    case AnnotationTool::blur:
    case AnnotationTool::pixelate:
    case AnnotationTool::spotlight:
    case AnnotationTool::image:
        return true;
    default:
        return false;
    }
}

// NaN, infinity, zero and negative scales become 1. Project files pass through here too, since
// fromProject() uses the constructor.
ScreenImage withUsableScale(ScreenImage image) {
    if (!std::isfinite(image.scale) || !(image.scale > 0))
        image.scale = 1;
    return image;
}

} // namespace

AnnotateDocument::AnnotateDocument(const ScreenImage& image, Defaults& defaults,
                                   const BackgroundPictures& pictures, QObject* parent)
    : QObject(parent)
    , defaults_(defaults)
    , pictures_(pictures)
    , base_(withUsableScale(image))
    , color_(SystemColors::color(SystemColor::red))
    , arrowStyle_(AnnotateStyleDefaults::arrowStyle(defaults).value_or(ArrowStyle::tapered))
    , clock_(monotonicMs) {
    // Read the whole stored style before the observers write any of it back.
    const auto storedWidth = AnnotateStyleDefaults::lineWidth(defaults);
    // setColor() stores colour and width together, so it writes the initial width of 4 over the
    // stored one. The width read beforehand is then put back by setLineWidth().
    if (const auto storedColor = AnnotateStyleDefaults::color(defaults))
        setColor(*storedColor);
    if (storedWidth)
        setLineWidth(*storedWidth);
}

// Fields are written directly rather than through add() and setBackground(), which would record
// undo steps and mark the document as changed. A mark that is not finite is left out and the
// others still load, unlike in setAnnotations(), where one such mark refuses the whole list.
std::unique_ptr<AnnotateDocument>
AnnotateDocument::fromProject(const ProjectFile::Contents& contents, Defaults& defaults,
                              const BackgroundPictures& pictures, QObject* parent) {
    auto document = std::make_unique<AnnotateDocument>(contents.image, defaults, pictures, parent);
    for (const Annotation& a : contents.annotations)
        if (AnnotationGeometry::isFinite(a))
            document->annotations_.append(a);
    document->background_ = contents.background;
    return document;
}

ProjectFile AnnotateDocument::projectFile() const {
    return ProjectFile::make(base_, annotations_, background_);
}

// ---- published state

bool AnnotateDocument::setAnnotations(const QList<Annotation>& annotations) {
    // Neither the history nor hasChanges_ is touched here; both depend on the checkpoint() the
    // caller made before its gesture.
    if (!std::all_of(annotations.begin(), annotations.end(), AnnotationGeometry::isFinite))
        return false;
    assignAnnotations(annotations);
    return true;
}

void AnnotateDocument::setTool(AnnotationTool tool) {
    if (tool_ == tool)
        return;
    tool_ = tool;
    Q_EMIT toolChanged();
}

void AnnotateDocument::setColor(const QColor& color) {
    if (!color.isValid())
        return;
    // An equal colour emits no signal but still goes on to styleAssigned(). After undoing a
    // recolour, for example, the mark has its old colour while color_ keeps the new one, and
    // choosing that same colour again must reach the mark.
    const bool changed = color_ != color;
    color_ = color;
    if (changed)
        Q_EMIT colorChanged();
    styleAssigned(StyleField::color);
}

void AnnotateDocument::setLineWidth(double width) {
    // NaN differs even from itself, so once stored it would count as a change on every later
    // assignment.
    if (!std::isfinite(width))
        return;
    const bool changed = lineWidth_ != width;
    lineWidth_ = width;
    if (changed)
        Q_EMIT lineWidthChanged();
    styleAssigned(StyleField::lineWidth);
}

void AnnotateDocument::setTextStyle(TextStyle style) {
    const bool changed = textStyle_ != style;
    textStyle_ = style;
    if (changed)
        Q_EMIT textStyleChanged();
    styleAssigned(StyleField::textStyle);
}

void AnnotateDocument::setFontSize(double size) {
    if (!std::isfinite(size))
        return;
    const bool changed = fontSize_ != size;
    fontSize_ = size;
    if (changed)
        Q_EMIT fontSizeChanged();
    styleAssigned(StyleField::fontSize);
}

void AnnotateDocument::setArrowStyle(ArrowStyle style) {
    const bool changed = arrowStyle_ != style;
    arrowStyle_ = style;
    if (changed)
        Q_EMIT arrowStyleChanged();
    styleAssigned(StyleField::arrowStyle);
}

void AnnotateDocument::setCropAspect(std::optional<double> aspect) {
    // No value is valid and lifts the constraint; a given ratio must be finite and above zero. The
    // test is written so that NaN fails it.
    if (aspect && !(std::isfinite(*aspect) && *aspect > 0))
        return;
    if (cropAspect_ == aspect)
        return;
    cropAspect_ = aspect;
    Q_EMIT cropAspectChanged();
}

void AnnotateDocument::setShowBackgroundPanel(bool show) {
    if (showBackgroundPanel_ == show)
        return;
    showBackgroundPanel_ = show;
    Q_EMIT showBackgroundPanelChanged();
}

// Every assignment of a style property stores the style; with a mark selected it restyles
// that mark as one undo step, unless the mark already looks that way.
void AnnotateDocument::styleAssigned(StyleField field) {
    if (field == StyleField::arrowStyle)
        AnnotateStyleDefaults::storeArrowStyle(arrowStyle_, defaults_);
    // Runs before the suppress check, so selecting a mark also makes its colour and width the
    // stored ones. Both are written whichever field was assigned.
    persistStyle();
    if (suppressStyleApply_)
        return;
    const auto current = selected();
    if (!current)
        return;
    // Only the assigned field is changed on the copy; the mark's other properties stay even where
    // they differ from the current style.
    Annotation restyled = *current;
    switch (field) {
    case StyleField::color:
        restyled.color = color_;
        break;
    case StyleField::lineWidth:
        restyled.lineWidth = lineWidth_;
        break;
    case StyleField::textStyle:
        restyled.textStyle = textStyle_;
        break;
    case StyleField::fontSize:
        restyled.fontSize = fontSize_;
        break;
    case StyleField::arrowStyle:
        // Other marks stay equal to the original here and leave below without an undo step.
        if (restyled.tool != AnnotationTool::arrow)
            break;
        restyled.arrowStyle = arrowStyle_;
        // A curved arrow needs a control point, and one that exists is kept. Switching to another
        // style leaves it in place, so going back to curved restores the same bend.
        if (arrowStyle_ == ArrowStyle::curved && !restyled.control)
            restyled.control = AnnotationGeometry::defaultControl(restyled.start, restyled.end);
        break;
    }
    if (restyled == *current)
        return;
    checkpoint();
    QList<Annotation> marks = annotations_;
    for (Annotation& a : marks)
        if (a.id == *selectedID_) {
            // Replacing the mark at its own position keeps the stacking order.
            a = restyled;
            break;
        }
    assignAnnotations(marks);
    exportedCurrentState_ = false;
}

void AnnotateDocument::persistStyle() {
    AnnotateStyleDefaults::store(color_, lineWidth_, defaults_);
}

// ---- selection and marks

std::optional<Annotation> AnnotateDocument::selected() const {
    // The mark is looked up by id and returned as a copy, so changing the result does not change
    // the document. An id that is no longer in the list gives none; restore() relies on this to
    // notice a lost selection.
    if (!selectedID_)
        return std::nullopt;
    for (const Annotation& a : annotations_)
        if (a.id == *selectedID_)
            return a;
    return std::nullopt;
}

void AnnotateDocument::select(const std::optional<Annotation>& annotation) {
    setSelectedID(annotation ? std::optional<QUuid>(annotation->id) : std::nullopt);
    if (!annotation)
        return;
    // With the flag set, the setters store and announce the style but leave the marks alone. The
    // caller may pass an older copy of the mark, and without the flag its differences would be
    // written into the list as an undo step.
    suppressStyleApply_ = true;
    if (!keepsCurrentColor(annotation->tool))
        setColor(annotation->color);
    setLineWidth(annotation->lineWidth);
    // Arrow and text properties are taken only from marks of that kind, so selecting a rectangle,
    // say, keeps the current font size and arrow style.
    if (annotation->tool == AnnotationTool::arrow)
        setArrowStyle(annotation->arrowStyle);
    if (annotation->tool == AnnotationTool::text) {
        setTextStyle(annotation->textStyle);
        setFontSize(annotation->fontSize);
    }
    suppressStyleApply_ = false;
}

// Searches from the end of the list because later marks lie on top.
std::optional<Annotation> AnnotateDocument::hitTest(QPointF point) const {
    for (auto it = annotations_.crbegin(); it != annotations_.crend(); ++it)
        if (AnnotationGeometry::hitTest(*it, point, 6))
            return *it;
    return std::nullopt;
}

bool AnnotateDocument::add(const Annotation& annotation) {
    if (!AnnotationGeometry::isFinite(annotation))
        return false;
    // Saved before the append, so that undo gives the list without the new mark. The mark is then
    // selected by id alone, which leaves the current style as it is.
    checkpoint();
    QList<Annotation> marks = annotations_;
    marks.append(annotation);
    assignAnnotations(marks);
    setSelectedID(annotation.id);
    return true;
}

// The list changes before the selection, so during annotationsChanged the selected id may name a
// mark that is gone; selected() gives none then.
void AnnotateDocument::remove(const QUuid& id) {
    QList<Annotation> marks = annotations_;
    if (marks.removeIf([&](const Annotation& a) { return a.id == id; }) > 0)
        assignAnnotations(marks);
    if (selectedID_ == id)
        setSelectedID(std::nullopt);
}

// One more than the largest counter, not the first gap: 1, 2 and 5 give 6. Without counters the
// result is 1, and negative numbers have no effect because the search starts at 0.
qint64 AnnotateDocument::nextCounterNumber() const {
    qint64 largest = 0;
    for (const Annotation& a : annotations_)
        if (a.tool == AnnotationTool::counter)
            largest = std::max(largest, a.number);
    // A project file may carry any number; the next one never wraps around.
    return largest == std::numeric_limits<qint64>::max() ? largest : largest + 1;
}

// ---- undo

AnnotateDocument::State AnnotateDocument::currentState() const {
    // What undo brings back. Selection, tool and style are not part of it.
    return State{base_, annotations_, background_};
}

// Must be called before the change it belongs to, since it saves the state as it is at this
// moment.
void AnnotateDocument::checkpoint() {
    const State now = currentState();
    history_.checkpoint(now, now);
    markChanged();
}

void AnnotateDocument::markChanged() {
    hasChanges_ = true;
    exportedCurrentState_ = false;
    Q_EMIT undoStateChanged();
}

// For gestures that take their checkpoint at the start and may end where they began: the step is
// removed when marks, bitmap and background all match it.
void AnnotateDocument::dropCheckpointIfUnchanged() {
    const State* newest = history_.newestUndo();
    if (!newest)
        return;
    if (newest->annotations == annotations_ && sameBitmap(newest->base.image, base_.image) &&
        newest->background == background_) {
        history_.dropNewestUndo();
        Q_EMIT undoStateChanged();
    }
}

void AnnotateDocument::undo() {
    if (auto state = history_.undo(currentState()))
        restore(*state);
}

void AnnotateDocument::redo() {
    if (auto state = history_.redo(currentState()))
        restore(*state);
}

void AnnotateDocument::restore(const State& state) {
    // Compared before setBase() overwrites the old bitmap. Undoing a mere mark change keeps the
    // same bitmap, and with it the text lines already found.
    if (!sameBitmap(state.base.image, base_.image)) {
        effects_.clear();
        textLines_.reset();
        Q_EMIT textLinesChanged();
    }
    setBase(state.base);
    assignAnnotations(state.annotations);
    background_ = state.background;
    Q_EMIT backgroundChanged();
    // Checked after the marks are back: the selection survives when its mark exists in the
    // restored state too.
    if (selectedID_ && !selected())
        setSelectedID(std::nullopt);
    markChanged();
}

// ---- background, crop, image layers, text lines

void AnnotateDocument::setBackground(const std::optional<BackgroundStyle>& background) {
    if (background == background_)
        return;
    const qint64 now = clock_();
    // The time is renewed on every change, so the window slides. Changes at 0, 500 and 1000 ms
    // share one step although they span more than 800 ms; the next at 1900 ms comes 900 ms later
    // and starts another. A gap of exactly 800 still merges.
    if (!lastBackgroundCheckpoint_ || now - *lastBackgroundCheckpoint_ > backgroundMergeMs) {
        checkpoint();
    } else {
        // A merged change takes no checkpoint, so the flags that checkpoint() would set are set
        // here.
        hasChanges_ = true;
        exportedCurrentState_ = false;
    }
    lastBackgroundCheckpoint_ = now;
    background_ = background;
    Q_EMIT backgroundChanged();
}

bool AnnotateDocument::crop(const QRectF& rect) {
    // Both ways to fail come before checkpoint(), so a refused crop leaves no undo step.
    const auto cut = RasterEdits::crop(rect, base_.image.size(), base_.scale);
    if (!cut)
        return false;
    const QImage pixels = base_.image.copy(cut->pixels);
    if (pixels.isNull())
        return false;
    checkpoint();
    effects_.clear();
    textLines_.reset();
    Q_EMIT textLinesChanged();
    setBase(ScreenImage{pixels, base_.scale});
    // Every mark keeps its place on the picture; marks now outside it stay in the list.
    QList<Annotation> marks = annotations_;
    // With the cut's top-left at (100, 40), a mark starting at (150, 60) now starts at (50, 20),
    // over the same part of the picture.
    for (Annotation& a : marks)
        a.offset(-cut->points.x(), -cut->points.y());
    assignAnnotations(marks);
    return true;
}

bool AnnotateDocument::addImageLayer(const ScreenImage& image, QPointF center) {
    if (image.isNull() || !std::isfinite(center.x()) || !std::isfinite(center.y()))
        return false;
    QSizeF size = withUsableScale(image).pointSize();
    const QSizeF basePoints = base_.pointSize();
    // On a base of 1000 × 600 points the limit is 900, so a picture of 1800 × 400 shrinks by half
    // to 900 × 200. Centred on (500, 300), it runs from (50, 200) to (950, 400). Smaller pictures
    // are not enlarged, and the layer keeps its full bitmap because only the frame shrinks.
    const double limit = 0.9 * std::max(basePoints.width(), basePoints.height());
    const double longer = std::max(size.width(), size.height());
    if (longer > limit)
        size *= limit / longer;
    Annotation layer;
    layer.tool = AnnotationTool::image;
    layer.start = center - QPointF(size.width() / 2, size.height() / 2);
    layer.end = layer.start + QPointF(size.width(), size.height());
    layer.image = image.image;
    return add(layer);
}

void AnnotateDocument::detectTextLinesIfNeeded() {
    // Nothing happens when the lines are known, a search is running or no finder was set, so
    // callers may ask as often as they like.
    if (textLines_ || detectingText_ || !lineFinder_)
        return;
    detectingText_ = true;
    // Bitmap and size are captured by value: the base may be replaced while the search runs, and
    // the result must be matched and scaled against what was searched.
    const QImage bitmap = base_.image;
    const QSizeF size = base_.pointSize();
    // With the document as context, the continuation runs on the document's thread and is not
    // called once the document is destroyed.
    lineFinder_(bitmap)
        .then(this,
              [this, bitmap, size](const QList<QRectF>& found) {
                  // Cleared before the bitmap check, so that after a stale result a later call can
                  // search the new bitmap.
                  detectingText_ = false;
                  // Lines of a bitmap that has since been replaced belong to no picture.
                  if (!sameBitmap(bitmap, base_.image))
                      return;
                  QList<QRectF> lines;
                  // Flips the vertical axis, since the finder measures from the bottom. A line
                  // with y 0.2 and height 0.1 ends at 0.3; in a picture 500 points high its top is
                  // (1 - 0.3) × 500 = 350 and its height 50.
                  for (const QRectF& n : found)
                      lines.append(QRectF(n.x() * size.width(), (1 - n.bottom()) * size.height(),
                                          n.width() * size.width(), n.height() * size.height()));
                  textLines_ = lines;
                  Q_EMIT textLinesChanged();
              })
        .onFailed(this, [this] { detectingText_ = false; });
}

// ---- composition and raster edits

QRectF AnnotateDocument::contentBounds() const {
    return DocumentComposition::contentBounds(base_, annotations_);
}

AnnotationRenderer::Input AnnotateDocument::renderInput(const std::optional<Annotation>& extra,
                                                        const std::optional<QUuid>& hiding) {
    AnnotationRenderer::Input input;
    input.base = base_.image;
    input.size = base_.pointSize();
    input.annotations = annotations_;
    // Appended to the copy only, so the document's own marks do not change. It comes before the
    // effect check below, so a blur mark passed as the extra gets its blurred image too.
    if (extra)
        input.annotations.append(*extra);
    const auto uses = [&](AnnotationTool tool) {
        return std::any_of(input.annotations.begin(), input.annotations.end(),
                           [&](const Annotation& a) { return a.tool == tool; });
    };
    // An effect image is made only when a mark shows it.
    if (uses(AnnotationTool::blur))
        input.blurred = blurredImage();
    if (uses(AnnotationTool::pixelate))
        input.pixelated = pixelatedImage();
    input.hiddenID = hiding;
    return input;
}

void AnnotateDocument::drawContent(QPainter& painter, const std::optional<Annotation>& extra,
                                   const std::optional<QUuid>& hiding) {
    DocumentComposition::drawContent(painter, renderInput(extra, hiding), contentBounds());
}

// Leaves the background out, so raster edits do not bake it into the new base and it remains a
// separate setting.
std::optional<ScreenImage> AnnotateDocument::flattenContent() {
    return DocumentComposition::flattenContent(base_, renderInput(), contentBounds());
}

std::optional<BackgroundLayout> AnnotateDocument::composition() const {
    return DocumentComposition::composition(base_, contentBounds(), background_);
}

void AnnotateDocument::drawComposition(QPainter& painter, const std::optional<Annotation>& extra,
                                       const std::optional<QUuid>& hiding) {
    DocumentComposition::drawComposition(painter, renderInput(extra, hiding), contentBounds(),
                                         background_, composition(), pictures_);
}

ScreenImage AnnotateDocument::flattened() {
    // A drawing past the size bound cannot be made: the base is what there is.
    if (const auto layout = composition())
        return DocumentComposition::flattenOnBackground(base_, renderInput(), *background_, *layout,
                                                        pictures_)
            .value_or(base_);
    return flattenContent().value_or(base_);
}

bool AnnotateDocument::apply(Transform transform) {
    const auto flat = flattenContent();
    if (!flat)
        return refuse(RasterEdits::tooLargeMessage());
    const QImage turned = RasterEdits::transformed(flat->image, transform);
    if (turned.isNull())
        return false;
    replaceBase(ScreenImage{turned, flat->scale});
    return true;
}

bool AnnotateDocument::resize(double factor) {
    // Turns down an unusable factor before the cost of flattening.
    if (!RasterEdits::resizedSize(base_.image.size(), factor))
        return false;
    const auto flat = flattenContent();
    if (!flat)
        return refuse(RasterEdits::tooLargeMessage());
    // Computed again from the flattened image, because its bounds depend on the marks and can
    // differ from the base's.
    const auto size = RasterEdits::resizedSize(flat->image.size(), factor);
    if (!RasterEdits::fits(*size))
        return refuse(RasterEdits::tooLargeMessage());
    const QImage scaled = RasterEdits::resized(flat->image, factor);
    if (scaled.isNull())
        return false;
    replaceBase(ScreenImage{scaled, flat->scale});
    return true;
}

void AnnotateDocument::revertTo(const ScreenImage& image) {
    // Comes first because its checkpoint must still contain the background; undo then brings back
    // bitmap, marks and background together.
    replaceBase(image);
    // The original had no background; dropping it belongs to the same step, and a background
    // chosen right after starts a step of its own.
    lastBackgroundCheckpoint_.reset();
    if (background_) {
        background_.reset();
        Q_EMIT backgroundChanged();
    }
}

QImage AnnotateDocument::blurredImage() {
    return effects_.blurred(base_);
}

QImage AnnotateDocument::pixelatedImage() {
    return effects_.pixelated(base_);
}

bool AnnotateDocument::refuse(const QString& message) {
    Q_EMIT editRefused(message);
    return false;
}

// The marks are part of the new bitmap now; undo brings them back as marks.
void AnnotateDocument::replaceBase(const ScreenImage& image) {
    checkpoint();
    // Cleared before setBase(), so that a slot on baseChanged cannot be given effects or text
    // lines of the old bitmap.
    effects_.clear();
    textLines_.reset();
    Q_EMIT textLinesChanged();
    setBase(image);
    assignAnnotations({});
    setSelectedID(std::nullopt);
    // Last, because trimming is given the state with the new base and the empty list of marks.
    history_.trim(currentState());
}

// ---- private setters

void AnnotateDocument::setBase(const ScreenImage& image) {
    // Does not clear what was derived from the old bitmap; callers do that beforehand.
    base_ = image;
    Q_EMIT baseChanged();
}

// Takes the list unchecked and emits even when it is equal; the test for finite marks belongs to
// callers that bring in new ones.
void AnnotateDocument::assignAnnotations(const QList<Annotation>& annotations) {
    annotations_ = annotations;
    Q_EMIT annotationsChanged();
}

void AnnotateDocument::setSelectedID(std::optional<QUuid> id) {
    if (selectedID_ == id)
        return;
    selectedID_ = id;
    Q_EMIT selectionChanged();
}
