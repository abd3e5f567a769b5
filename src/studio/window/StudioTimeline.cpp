/*
 * Draws a recording on one horizontal time axis and turns mouse input on it into seeks,
 * selections, trims and span edits. The project stays in the model: the widget keeps a block list
 * and a record of what the lanes last drew, and compares them with the model on a settings change
 * to decide whether to repaint. A left press is hit-tested once and its target kept until release;
 * drag steps then apply the whole distance from the press to values saved at the first step, and
 * release clears them. Painting and hit testing take their block and handle rectangles from the
 * same functions, so the two must change together.
 */
#include "studio/window/StudioTimeline.h"

#include "core/TestLog.h"
#include "design/DS.h"
#include "design/Symbols.h"
#include "export/MediaExport.h"
#include "studio/model/CameraSpan.h"
#include "studio/model/CaptionCue.h"
#include "studio/model/ClipEdit.h"
#include "studio/model/EffectSpan.h"
#include "studio/model/ZoomSegment.h"
#include "studio/window/StudioModel.h"
#include "studio/window/TimelineDrag.h"
#include "util/SystemColors.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QLineF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace {

using G = TimelineGeometry;
using Kind = TimelineBlock::Kind;

// The dark appearance's under-page colour and its label colours (white at 85 % and 55 %).
const QColor kUnderPage(40, 40, 42);
constexpr double kPrimaryLabel = 0.85;
const QColor kSecondaryLabel(255, 255, 255, 140);

// Opacity runs from 0 to 1 and is rounded to an alpha from 0 to 255: 0.35 gives 89.25, so 89. A
// value outside that range would not make a valid QColor.
QColor white(double opacity) {
    return QColor(255, 255, 255, int(std::lround(255 * opacity)));
}

// There is no default case, so a compiler that checks enum switches can point out a layout not
// listed here. Such a value ends in an empty name.
QString layoutName(CameraLayout layout) {
    switch (layout) {
    case CameraLayout::overlay:
        return QStringLiteral("Bubble");
    case CameraLayout::side:
        return QStringLiteral("Side by Side");
    case CameraLayout::camera:
        return QStringLiteral("Camera Only");
    case CameraLayout::screen:
        return QStringLiteral("Screen Only");
    }
    return {};
}

// The trim end as the handle stands: the project's, or the end of the recording.
double trimEndOf(const StudioSettings& s, double duration) {
    return s.trimEnd().value_or(duration);
}

// Rectangles that merely touch do not count, and an area without width or height does not either.
bool spans(QRectF area, const QRect& dirty) {
    return area.intersects(QRectF(dirty));
}

} // namespace

// The caches are filled before the signals are connected, so the first change is compared with
// real contents and not with empty defaults.
StudioTimeline::StudioTimeline(StudioModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model) {
    setObjectName(QStringLiteral("timeline"));
    // Without tracking, moves arrive only while a button is held, and the resize cursor could not
    // follow the hover.
    setMouseTracking(true);
    // Qt no longer clears the background before painting, so paintEvent has to fill the whole
    // dirty area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedHeight(G::height(model_.hasCamera()));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    refreshBlocks();
    drawnInputs_ = laneInputs();
    shownPlayhead_ = model_.currentTime();
    connect(&model_, &StudioModel::settingsChanged, this, &StudioTimeline::projectChanged);
    // A selection change repaints without the comparison that projectChanged makes; the blocks are
    // rebuilt first because each carries its own selected flag.
    connect(&model_, &StudioModel::selectionChanged, this, [this] {
        refreshBlocks();
        repaintLanes();
    });
    connect(&model_, &StudioModel::playheadChanged, this, &StudioTimeline::playheadMoved);
}

// Built anew for each call from the current width and duration, so a resize leaves no stale scale
// behind.
TimelineGeometry StudioTimeline::axis() const {
    return TimelineGeometry(width(), model_.duration(), model_.hasCamera());
}

QSize StudioTimeline::sizeHint() const {
    return QSize(600, G::height(model_.hasCamera()));
}

// A short span is widened to the right only: one covering 3 points from x = 100 is drawn and hit
// from 100 to 108, and may reach over its neighbour. Its times stay as they are.
QRectF StudioTimeline::blockRect(const TimelineBlock& block) const {
    const G g = axis();
    const double left = g.x(block.start);
    const double wide = std::max(kNarrowestBlock, g.x(block.end) - left);
    return QRectF(left, TimelineBlock::laneTop(block.kind), wide,
                  TimelineBlock::laneHeight(block.kind));
}

// With the trim time at x = 100, the start frame covers 96 to 112 and the end frame 88 to 104.
// paintTrim centres its 6-point bar in the frame, giving 101 to 107 and 93 to 99, each on the kept
// side of the line.
QRectF StudioTimeline::trimHandle(bool leading) const {
    const G g = axis();
    const StudioSettings& s = model_.settings();
    const double t = leading ? s.trimStart() : trimEndOf(s, g.duration);
    // Each bar lies just inside the kept range, in a 16-point hit frame.
    return QRectF(g.x(t) - (leading ? 4 : 12), G::kClipY - 4, 16, G::kClipH + 8);
}

// Rounded outwards to whole pixels; rounding to the nearest could leave a sliver of the old
// playhead on screen.
QRect StudioTimeline::playheadStrip(double t) const {
    return axis().playhead(t).adjusted(-1, -1, 1, 1).toAlignedRect();
}

// With captions not burned in, the list is left empty, so an edit to the cues compares equal and
// causes no repaint.
StudioTimeline::LaneInputs StudioTimeline::laneInputs() const {
    const StudioSettings& s = model_.settings();
    // The cues are drawn only while they are burned in.
    return {s.trimStart(), s.trimEnd(), s.cameraLayout(), s.burnCaptions(),
            s.burnCaptions() ? s.captions() : QList<CaptionCue>()};
}

// The new blocks and lane inputs are compared with the old ones. Anything new that the lanes draw
// has to be part of one of these two comparisons, or a change to it will not reach the screen.
void StudioTimeline::projectChanged() {
    const QList<TimelineBlock> before = blocks_;
    refreshBlocks();
    LaneInputs inputs = laneInputs();
    if (blocks_ == before && inputs == drawnInputs_)
        return;
    drawnInputs_ = std::move(inputs);
    repaintLanes();
}

// Replaces the whole list, also in the middle of a drag. The stored press holds a copy of its
// block and not a reference, so it outlives the replacement.
void StudioTimeline::refreshBlocks() {
    blocks_ = TimelineBlock::of(model_.settings(), model_.selection(), model_.hasCamera());
}

// The trim handles reach 4 points above the clip lane; the fifth leaves room for smoothed edges.
void StudioTimeline::repaintLanes() {
    // Everything below the ruler: blocks, shades, handles, markers, the camera header.
    const int top = int(G::kClipY) - 5;
    QWidget::update(QRect(0, top, width(), height() - top));
}

void StudioTimeline::playheadMoved() {
    const double now = model_.currentTime();
    // Repeated signals for an unchanged time cost no repaint.
    if (now == shownPlayhead_)
        return;
    // The model has already moved on, so the old strip can come only from the remembered time. It
    // has to be used before that is overwritten below.
    QWidget::update(playheadStrip(shownPlayhead_));
    QWidget::update(playheadStrip(now));
    shownPlayhead_ = now;
}

// --- Hit testing and drags.

StudioTimeline::Hit StudioTimeline::hitTest(QPointF point) const {
    Hit hit;
    // The end handle lies over the start handle.
    if (trimHandle(false).contains(point)) {
        hit.target = Target::trimEnd;
        return hit;
    }
    if (trimHandle(true).contains(point)) {
        hit.target = Target::trimStart;
        return hit;
    }
    // Front to back: the last block drawn is on top; a block's trailing strip lies over its
    // leading one.
    for (auto it = blocks_.crbegin(); it != blocks_.crend(); ++it) {
        // The strips take 9 points each, so a block of 18 points or less has no body left to grab.
        // One from 100 to 114 gives 105 to 114 to its trailing strip and the rest to the leading
        // one. A block narrower than 9 points is all trailing strip, which then starts a little
        // left of the block.
        const QRectF r = blockRect(*it);
        if (QRectF(r.right() - kEdgeWidth, r.top(), kEdgeWidth, r.height()).contains(point))
            return {Target::trailingEdge, *it};
        if (QRectF(r.left(), r.top(), kEdgeWidth, r.height()).contains(point))
            return {Target::leadingEdge, *it};
    }
    // Bodies get a loop of their own, after all the strips: the edge of a block lying behind wins
    // over the body of one in front of it.
    for (auto it = blocks_.crbegin(); it != blocks_.crend(); ++it)
        if (blockRect(*it).contains(point))
            return {Target::body, *it};
    // The ruler, the gutter and the gaps between blocks all scrub. A point outside the widget
    // keeps the default target, none.
    if (rect().contains(point.toPoint()))
        hit.target = Target::scrub;
    return hit;
}

void StudioTimeline::mousePressEvent(QMouseEvent* event) {
    // Another button pressed during a left drag must not overwrite the stored press.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressAt_ = event->position();
    // The target is fixed here for the whole drag; later moves do not test again, so the pointer
    // may leave the handle or block it took hold of.
    pressed_ = hitTest(pressAt_);
    dragging_ = false;
    // The scrub surface's drag starts at the press itself.
    if (pressed_.target == Target::scrub) {
        dragging_ = true;
        scrubTo(pressAt_.x());
    }
}

void StudioTimeline::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    // With no left press in progress a move is plain hovering and just sets the cursor. During a
    // drag this branch is skipped, so the cursor stays as it was at the press.
    if (!(event->buttons() & Qt::LeftButton) || pressed_.target == Target::none) {
        const Target over = hitTest(at).target;
        const bool resize = over == Target::trimStart || over == Target::trimEnd ||
                            over == Target::leadingEdge || over == Target::trailingEdge;
        if (resize)
            setCursor(Qt::SizeHorCursor);
        else
            unsetCursor();
        return;
    }
    if (!dragging_) {
        double threshold = kMoveThreshold;
        if (pressed_.target == Target::trimStart || pressed_.target == Target::trimEnd)
            threshold = kTrimThreshold;
        else if (pressed_.target == Target::leadingEdge || pressed_.target == Target::trailingEdge)
            threshold = kEdgeThreshold;
        // The distance is measured in any direction, vertical too. A move of 1 right and 1 down is
        // about 1.41 points: enough for an edge or a trim handle, too little for a body. Once
        // passed, the threshold is not tested again, even if the pointer comes back.
        if (QLineF(pressAt_, at).length() < threshold)
            return;
        dragging_ = true;
    }
    // Measured from the press and not from the previous move, so limits and rounding do not add up
    // over the steps, and returning to the press point restores the original range.
    const double dx = at.x() - pressAt_.x();
    switch (pressed_.target) {
    case Target::scrub:
        scrubTo(at.x());
        break;
    case Target::trimStart:
    case Target::trimEnd:
        trimStep(pressed_.target == Target::trimStart, dx);
        break;
    case Target::leadingEdge:
    case Target::trailingEdge:
    case Target::body:
        spanStep(dx);
        break;
    case Target::none:
        break;
    }
}

void StudioTimeline::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The press is copied and cleared before it is acted on, so whatever select() sets off finds
    // no press in progress.
    const Hit done = pressed_;
    const bool dragged = dragging_;
    pressed_ = Hit();
    dragging_ = false;
    switch (done.target) {
    case Target::trimStart:
    case Target::trimEnd:
        // Dropped so that the next trim drag starts from the time its handle has then; a leftover
        // origin would make the handle jump.
        trimOrigin_.reset();
        break;
    case Target::leadingEdge:
    case Target::trailingEdge:
    case Target::body:
        // A press that never became a drag is a click: it selects.
        if (dragged)
            dragOrigin_.reset();
        else
            select(done.block);
        break;
    case Target::scrub:
    case Target::none:
        break;
    }
}

void StudioTimeline::leaveEvent(QEvent* event) {
    // While a press is in progress the cursor keeps the shape of the drag, even outside the
    // widget.
    if (pressed_.target == Target::none)
        unsetCursor();
    QWidget::leaveEvent(event);
}

bool StudioTimeline::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // One widget has two tips, so the text is chosen by position. Returning true below ends
        // the handling here, whether a tip was shown or hidden.
        const Target over = hitTest(help->pos()).target;
        if (over == Target::trimStart)
            QToolTip::showText(help->globalPos(), QStringLiteral("Drag to trim the start"), this);
        else if (over == Target::trimEnd)
            QToolTip::showText(help->globalPos(), QStringLiteral("Drag to trim the end"), this);
        else
            QToolTip::hideText();
        return true;
    }
    if (event->type() == QEvent::Show || event->type() == QEvent::Resize ||
        event->type() == QEvent::Move) {
        // The base class handles the event first, so the placement is logged after its own
        // handling is done.
        const bool handled = QWidget::event(event);
        logPlacement();
        return handled;
    }
    return QWidget::event(event);
}

void StudioTimeline::logPlacement() {
    // The test log tells where the time axis lies in its window, so that a test driving
    // the real window can press at a given time.
    if (!TestLog::enabled() || !isVisible())
        return;
    const G g = axis();
    // The logged x has the gutter added and marks where the lanes begin; y is the top of the
    // widget, not of a lane.
    const QPoint origin = mapTo(window(), QPoint(0, 0));
    TestLog::record(QStringLiteral("studio-timeline"), {{"x", origin.x() + G::kGutter},
                                                        {"y", origin.y()},
                                                        {"width", g.laneWidth()},
                                                        {"height", height()},
                                                        {"duration", g.duration}});
}

void StudioTimeline::scrubTo(double x) {
    model_.setSelection(std::nullopt);
    const G g = axis();
    // The pointer can be in the gutter or, during a drag, beyond either side of the widget, so the
    // time is held between 0 and the duration.
    model_.seek(std::clamp(g.timeAt(x), 0.0, g.duration));
}

void StudioTimeline::trimStep(bool leading, double dx) {
    const G g = axis();
    // A working copy: one trim value is changed in it and the whole goes back to the model. It is
    // read anew at each step, so the other handle's time is the current one.
    StudioSettings s = model_.settings();
    if (!trimOrigin_)
        trimOrigin_ = leading ? s.trimStart() : trimEndOf(s, g.duration);
    // Points become seconds: 50 points at 10 points per second move the handle by 5 seconds.
    const double delta = dx / g.pxPerSec();
    if (leading) {
        s.setTrimStart(TimelineDrag::trimStart(*trimOrigin_, delta, trimEndOf(s, g.duration)));
        model_.setSettings(s);
        // The trim start is read back from the model and not taken from the copy, so the playhead
        // goes to the value the project now holds.
        model_.seek(std::clamp(model_.settings().trimStart(), 0.0, g.duration));
    } else {
        // The result has two parts: `stored` goes into the project, `time` is where the playhead
        // is sent.
        const TimelineDrag::TrimEnd end =
            TimelineDrag::trimEnd(*trimOrigin_, delta, s.trimStart(), g.duration);
        s.setTrimEnd(end.stored);
        model_.setSettings(s);
        model_.seek(std::clamp(end.time, 0.0, g.duration));
    }
}

// The pressed copy still has the range from the moment of the press, while each drag step rewrites
// the project. Kind and id find the refreshed entry.
TimelineBlock StudioTimeline::current(const TimelineBlock& pressed) const {
    for (const TimelineBlock& block : blocks_)
        if (block.kind == pressed.kind && block.id == pressed.id)
            return block;
    return pressed;
}

// For clip and camera spans the model is asked for the free gap around the block, with the block's
// middle to tell which gap is meant: 5 for a span from 4 to 6. Zoom and effect spans get the whole
// recording, so no neighbour limits them here.
std::pair<double, double> StudioTimeline::bounds(const TimelineBlock& block) const {
    const double middle = (block.start + block.end) * 0.5;
    StudioModel::Gap gap{0, model_.duration()};
    if (block.kind == Kind::clip)
        gap = model_.clipBounds(block.id, middle);
    else if (block.kind == Kind::camera)
        gap = model_.cameraBounds(block.id, middle);
    return {gap.start, gap.end};
}

void StudioTimeline::spanStep(double dx) {
    const TimelineBlock block = current(pressed_.block);
    // The first step of a drag saves the range, and later steps start from it. A different id
    // means the saved range belongs to another block and is replaced.
    if (!dragOrigin_ || dragOrigin_->id != block.id)
        dragOrigin_ = DragOrigin{block.id, block.start, block.end};
    const double os = dragOrigin_->start;
    const double oe = dragOrigin_->end;
    const double delta = dx / axis().pxPerSec();
    const auto [lo, hi] = bounds(block);
    // Dragging selects as well as clicking. `block` is a copy, so it stays valid when the
    // selection change rebuilds the block list.
    select(block);
    switch (pressed_.target) {
    case Target::body: {
        const double start = TimelineDrag::move(os, oe, delta, lo, hi);
        // The end follows from the limited start plus the original length, so a move keeps the
        // length: a span from 2 to 5 moved to 3 ends at 6.
        writeSpan(block, start, start + (oe - os));
        break;
    }
    case Target::leadingEdge:
        // A resize moves one edge and writes the other back at its saved value. The limit passed
        // is the bound on the side being dragged, together with the block's own minimum length.
        writeSpan(block, TimelineDrag::resizeStart(os, oe, delta, lo, block.minLength), oe);
        break;
    case Target::trailingEdge:
        writeSpan(block, os, TimelineDrag::resizeEnd(os, oe, delta, hi, block.minLength));
        break;
    default:
        break;
    }
}

void StudioTimeline::select(const TimelineBlock& block) {
    model_.select(StudioModel::Selection{block.kind, block.id});
}

// Each kind has its own update call in the model, so a new kind needs a case here before its
// blocks can be dragged. The lambdas capture start and end by reference and must therefore run
// before the call returns.
void StudioTimeline::writeSpan(const TimelineBlock& block, double start, double end) {
    switch (block.kind) {
    case Kind::clip:
        model_.updateClip(block.id, [&](ClipEdit& c) {
            c.start = start;
            c.end = end;
        });
        break;
    case Kind::zoom:
        model_.updateSegment(block.id, [&](ZoomSegment& z) {
            z.start = start;
            z.end = end;
        });
        break;
    case Kind::effect:
        model_.updateEffect(block.id, [&](EffectSpan& e) {
            e.start = start;
            e.end = end;
        });
        break;
    case Kind::camera:
        model_.updateCameraSpan(block.id, [&](CameraSpan& c) {
            c.start = start;
            c.end = end;
        });
        break;
    }
}

// --- Painting, back to front.

void StudioTimeline::paintEvent(QPaintEvent* event) {
    // Qt joins pending updates into one event, and this is their bounding box. After a long
    // playhead jump it spans everything between the two strips, though the painter is still
    // clipped to the strips themselves.
    const QRect dirty = event->rect();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(dirty, kUnderPage);
    const G g = axis();

    if (dirty.top() < G::kClipY)
        paintRuler(p, g, dirty);
    paintLanes(p, g);
    for (const TimelineBlock& block : blocks_) {
        const QRectF r = blockRect(block);
        if (spans(r, dirty))
            paintBlock(p, block, r);
    }
    paintMarkers(p, g, dirty);
    // The shades come after the blocks so that they dim the trimmed-away parts, and the playhead
    // comes last so that nothing covers it.
    paintTrim(p, g);

    const QColor accent = SystemColors::color(SystemColor::blue);
    p.fillRect(g.playhead(model_.currentTime()), accent);
}

void StudioTimeline::paintRuler(QPainter& p, const TimelineGeometry& g, const QRect& dirty) const {
    const QColor tick = white(kPrimaryLabel * 0.18);
    p.setFont(DS::systemFont(9));
    p.setPen(kSecondaryLabel);
    // Taken after setFont, because it measures the font the painter has at that moment.
    const QFontMetricsF metrics(p.font());
    for (const double t : G::ticks(g.duration)) {
        const double x = g.x(t);
        const QString label = MediaExport::durationString(t);
        // For a widget 600 wide, a tick at 590 and a label 23 wide, the text would run from 593 to
        // 618; it is moved to end at 588 instead.
        QRectF text(x + 3, 6, metrics.horizontalAdvance(label) + 2, metrics.height());
        // A label that would run off the right edge (the last tick's) goes left of its tick.
        if (text.right() > width())
            text.moveRight(x - 2);
        // Tick and label are tested as one area, since the label can lie on either side of its
        // tick.
        if (!spans(text.united(QRectF(x, 10, 1, 7)), dirty))
            continue;
        p.fillRect(QRectF(x, 10, 1, 7), tick);
        p.drawText(text, Qt::AlignLeft | Qt::AlignTop, label);
    }
}

void StudioTimeline::paintLanes(QPainter& p, const TimelineGeometry& g) const {
    struct Lane {
        const char* label;
        double y;
        double h;
    };
    // The label and the well of a lane come from the same row, so they stay in line; the camera
    // row joins them just when there is a camera.
    QList<Lane> lanes{{"Clip", G::kClipY, G::kClipH},
                      {"Zoom", G::kZoomY, G::kZoomH},
                      {"Effects", G::kFxY, G::kFxH}};
    if (g.hasCamera)
        lanes.append({"Camera", G::kCamY, G::kCamH});
    const QColor well = white(kPrimaryLabel * 0.06);
    p.setFont(DS::systemFont(10.5, QFont::DemiBold));
    for (const Lane& lane : lanes) {
        p.setPen(DS::Graphite::g400);
        p.drawText(QRectF(0, lane.y, G::kGutter - 12, lane.h), Qt::AlignRight | Qt::AlignVCenter,
                   QString::fromLatin1(lane.label));
        p.fillPath(DS::continuousRoundedRect(QRectF(G::kGutter, lane.y, g.laneWidth(), lane.h), 7),
                   well);
    }
    if (g.hasCamera) {
        // The base layout, under the camera spans that change it for a while.
        p.setFont(DS::systemFont(10, QFont::Medium));
        p.setPen(DS::Graphite::g400);
        const QFontMetricsF metrics(p.font());
        const QString name = layoutName(model_.settings().cameraLayout());
        p.drawText(QRectF(G::kGutter + 8, G::kCamY + 5, metrics.horizontalAdvance(name) + 2,
                          metrics.height()),
                   Qt::AlignLeft | Qt::AlignTop, name);
    }
}

void StudioTimeline::paintBlock(QPainter& p, const TimelineBlock& block, const QRectF& r) const {
    const QPainterPath shape = DS::continuousRoundedRect(r, 6);
    // The saved state limits the reduced opacity to the fill, so the title of an unselected block
    // is still drawn at full strength.
    p.save();
    p.setOpacity(block.selected ? 1.0 : 0.78);
    if (block.leading == block.trailing) {
        p.fillPath(shape, block.leading);
    } else {
        QLinearGradient fill(r.left(), 0, r.right(), 0);
        fill.setColorAt(0, block.leading);
        fill.setColorAt(1, block.trailing);
        p.fillPath(shape, fill);
    }
    p.restore();
    if (block.selected) {
        // A 2-point line drawn inside the edge.
        p.setPen(QPen(white(0.9), 2));
        // A pen runs along the middle of its path, so an inset of 1 puts a 2-point line flush with
        // the block's edge, and the radius drops from 6 to 5 to match. With a brush set, drawPath
        // would also fill over the block.
        p.setBrush(Qt::NoBrush);
        p.drawPath(DS::continuousRoundedRect(r.adjusted(1, 1, -1, -1), 5));
    }
    if (!showsTitle(r.width()))
        return;
    // Symbol and title on one line, centred, with 6 points free on either side.
    const QFont font = DS::systemFont(10, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const double symbol = 12;
    const double gap = 4;
    // A block 60 wide leaves 60 - 12 - 12 - 4 = 32 points for the title.
    const double room = r.width() - 12 - symbol - gap;
    if (room <= 0)
        return;
    const QString title = metrics.elidedText(block.title, Qt::ElideRight, room);
    // Measured on the shortened title, so symbol and text are centred as a pair: a 20-point title
    // makes 36 in all, which in a block from 100 to 160 starts at 112.
    const double wide = symbol + gap + metrics.horizontalAdvance(title);
    const double left = r.center().x() - wide / 2;
    Symbols::paint(p, block.symbol, QRectF(left, r.top(), symbol, r.height()), 10, Qt::white);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(left + symbol + gap, r.top(), wide - symbol - gap + 1, r.height()),
               Qt::AlignLeft | Qt::AlignVCenter, title);
}

void StudioTimeline::paintMarkers(QPainter& p, const TimelineGeometry& g,
                                  const QRect& dirty) const {
    const double bottom = g.bottom();
    if (const auto& track = model_.track(); track && dirty.bottom() >= bottom + 6) {
        // One drawn dot, placed on whole device pixels: a long recording's clicks pile up
        // many to a pixel, and a dot already drawn at a place is not drawn again.
        const qreal dpr = p.device()->devicePixelRatioF();
        // The dot is redrawn when the widget lands on a screen with another pixel ratio. At a
        // ratio of 2 it has 10 by 10 device pixels but is still painted in 5-point coordinates.
        if (dot_.isNull() || dot_.devicePixelRatio() != dpr) {
            dot_ = QPixmap(QSize(5, 5) * dpr);
            dot_.setDevicePixelRatio(dpr);
            dot_.fill(Qt::transparent);
            QPainter d(&dot_);
            d.setRenderHint(QPainter::Antialiasing);
            d.setPen(Qt::NoPen);
            d.setBrush(SystemColors::color(SystemColor::orange));
            d.drawEllipse(QRectF(0, 0, 5, 5));
        }
        // NaN equals nothing, so the first dot is not taken for a repeat.
        double last = std::nan("");
        for (const CursorTrack::Click& click : track->clicks) {
            // At a ratio of 2, a click at x = 100.3 gives 97.8, or 195.6 device pixels, which
            // rounds to 196 and so to 98. Clicks that round to the same place then compare exactly
            // equal. Just the previous dot is remembered, so repeats are caught when they follow
            // each other.
            const double left = std::round((g.x(click.t) - 2.5) * dpr) / dpr;
            // QRect::right() is the last column inside the rectangle, hence the + 1 for its true
            // edge.
            if (left + 5 < dirty.left() || left > dirty.right() + 1 || left == last)
                continue;
            last = left;
            p.drawPixmap(QPointF(left, bottom + 6), dot_);
        }
    }
    const StudioSettings& s = model_.settings();
    if (!s.burnCaptions() || dirty.bottom() < bottom + 15)
        return;
    const QColor bar = white(0.35);
    p.setPen(Qt::NoPen);
    p.setBrush(bar);
    for (const CaptionCue& cue : s.captions()) {
        const double x = g.x(cue.start);
        // One point is taken off the width so that cues following each other stay apart: a cue
        // from 100 to 140 is drawn to 139. Very short cues keep a width of 2.
        const QRectF r(x, bottom + 15, std::max(2.0, g.x(cue.end) - x - 1), 3);
        if (!spans(r, dirty))
            continue;
        // A bar no wider than its rounding is a plain rectangle on whole pixels.
        if (r.width() <= 3)
            p.fillRect(QRect(int(std::lround(r.x())), int(r.y()), int(std::lround(r.width())), 3),
                       bar);
        else
            p.drawRoundedRect(r, 1.5, 1.5);
    }
}

void StudioTimeline::paintTrim(QPainter& p, const TimelineGeometry& g) const {
    const StudioSettings& s = model_.settings();
    const double high = g.bottom() - G::kClipY;
    // An unset trim end lands on the end of the recording, where the shade has no width. The max()
    // calls below do the same for a trim time lying outside the lanes.
    const double endX = g.x(trimEndOf(s, g.duration));
    const QColor shade(0, 0, 0, 128);
    p.fillRect(QRectF(G::kGutter, G::kClipY, std::max(0.0, g.x(s.trimStart()) - G::kGutter), high),
               shade);
    p.fillRect(QRectF(endX, G::kClipY, std::max(0.0, G::kGutter + g.laneWidth() - endX), high),
               shade);
    // The end handle is drawn second and so on top, matching hitTest, which tries it first.
    for (const bool leading : {true, false}) {
        const QRectF frame = trimHandle(leading);
        const QRectF bar(frame.center().x() - 3, frame.top(), 6, frame.height());
        p.fillPath(DS::continuousRoundedRect(bar, 2.5), DS::warning);
        p.fillRect(QRectF(bar.center().x() - 0.5, bar.center().y() - 5, 1, 10),
                   QColor(0, 0, 0, 89));
    }
}
