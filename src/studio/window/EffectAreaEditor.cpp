/*
 * Maps the selected effect's rectangle between fractions of the recording and editor points, draws
 * it, and turns mouse drags into writes of the project. The model is the one source of the
 * rectangle: a drag step goes from mouse event through normalizedPoint() to moved() or resized(),
 * then write() stores the result, and the model's change signal comes back to refresh(), which
 * repaints. Drawing and hit testing both start from effectFrame(), so what is seen and what can be
 * grabbed stay together. The drag's own state lasts from press to release and is dropped early
 * when the selection stops being editable.
 */
#include "studio/window/EffectAreaEditor.h"

#include "design/DS.h"
#include "design/controls/ControlPainting.h"
#include "studio/model/EffectSpan.h"
#include "studio/render/StudioRenderer.h"
#include "studio/window/StudioModel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kFrameRadius = 4;
constexpr double kLabelRise = 22; // the label's top above the frame's
constexpr double kLabelFloor = 4; // the label's top at least this far below the canvas's
// In editor points: a press that moves less than this leaves the project as it was.
constexpr double kDragThreshold = 1;

QFont labelFont() {
    return DS::systemFont(10.5, QFont::DemiBold);
}

QRectF rectOf(const EffectSpan& e) {
    return QRectF(e.x, e.y, e.width, e.height);
}

} // namespace

// The parent's resize events are watched through an event filter, as no layout places this widget.
// The last refresh() sets the first visibility, since the signals only report later changes.
EffectAreaEditor::EffectAreaEditor(StudioModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model) {
    setObjectName(QStringLiteral("effectAreaEditor"));
    // Transparent: the preview shows through everywhere but the drawn frame.
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
    const auto changed = [this] { refresh(); };
    connect(&model_, &StudioModel::settingsChanged, this, changed);
    connect(&model_, &StudioModel::selectionChanged, this, changed);
    connect(&model_, &StudioModel::previewRendererChanged, this, changed);
    // The zoom camera moves with the playhead; only a shown frame needs redrawing for it.
    connect(&model_, &StudioModel::playheadChanged, this, [this] {
        if (isVisible())
            update();
    });
    refresh();
}

// The event is passed on to the base class and not consumed, so the parent still handles its own
// resize.
bool EffectAreaEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        raise();
    }
    return QWidget::eventFilter(watched, event);
}

// Looks the effect up afresh at each call. The pointer is for immediate use: callers here do not
// keep it across a write, which replaces the effects list.
const EffectSpan* EffectAreaEditor::effect() const {
    const std::optional<QUuid> id = model_.selectedEffect();
    if (!id)
        return nullptr;
    for (const EffectSpan& e : model_.settings().effects())
        if (e.id == *id)
            return e.kind == EffectSpan::Kind::hideCursor ? nullptr : &e;
    return nullptr;
}

const StudioRenderer* EffectAreaEditor::renderer() const {
    return model_.previewRenderer().get();
}

bool EffectAreaEditor::isEditing() const {
    return effect() && renderer();
}

// Losing the effect or the renderer in the middle of a drag ends the drag, so later mouse moves
// find nothing pressed and write nothing.
void EffectAreaEditor::refresh() {
    const bool editing = isEditing();
    if (!editing) {
        pressed_.reset();
        startRect_.reset();
        dragging_ = false;
    }
    // isVisible() is also false while an ancestor is hidden; setVisible(true) then only marks the
    // editor to appear together with it.
    if (editing != isVisible()) {
        setVisible(editing);
        if (editing)
            raise();
    }
    if (editing)
        update();
}

// The canvas keeps its proportions and is centred between the margins. An editor of 1000 × 600
// leaves 960 × 560; a canvas of 1920 × 1080 fits at min(0.5, 0.518…) = 0.5, which makes it 960 ×
// 540 with its top left corner at (20, 30).
QRectF EffectAreaEditor::canvasBox() const {
    const StudioRenderer* r = renderer();
    if (!r)
        return {};
    const double w = width() - 2 * kMargin;
    const double h = height() - 2 * kMargin;
    const QSize canvas = r->canvas();
    // An empty canvas counts as one pixel a side here, which avoids a division by zero.
    const double fit = std::min(w / std::max(canvas.width(), 1), h / std::max(canvas.height(), 1));
    const QSizeF size(canvas.width() * fit, canvas.height() * fit);
    const QPointF centre(kMargin + w / 2, kMargin + h / 2);
    return QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size);
}

// Must stay the same ratio as in canvasBox(): the point conversions take their origin from the box
// and their scale from here.
double EffectAreaEditor::fitScale() const {
    const StudioRenderer* r = renderer();
    if (!r)
        return 1;
    const QSize canvas = r->canvas();
    return std::min((width() - 2 * kMargin) / std::max(canvas.width(), 1),
                    (height() - 2 * kMargin) / std::max(canvas.height(), 1));
}

// Goes from a fraction to a canvas pixel, then through the camera to the editor. With the video at
// (100, 50) sized 1000 × 500, the point (0.5, 0.5) is canvas pixel (600, 300). A viewport starting
// at (400, 200) with scale 2 and a fit of 0.5 puts it (200, 100) from the box's corner.
QPointF EffectAreaEditor::editorPoint(QPointF n) const {
    const StudioRenderer* r = renderer();
    if (!r)
        return {};
    const QRectF video = r->videoRect();
    const StudioRenderer::Camera camera = r->camera(model_.currentTime());
    const QPointF onCanvas(video.x() + n.x() * video.width(), video.y() + n.y() * video.height());
    const double scale = camera.scale * fitScale();
    return canvasBox().topLeft() + (onCanvas - camera.viewport.topLeft()) * scale;
}

// Undoes only the fit and the box's offset; the renderer undoes the camera and the video's
// placement. Both directions use the model's current time, so they agree on the camera.
QPointF EffectAreaEditor::normalizedPoint(QPointF q) const {
    const StudioRenderer* r = renderer();
    if (!r)
        return {};
    const double fit = fitScale();
    const QRectF box = canvasBox();
    const QPointF onCanvas((q.x() - box.x()) / fit, (q.y() - box.y()) / fit);
    return r->normalizedPoint(onCanvas, model_.currentTime());
}

// Two opposite corners are mapped, so the frame grows with the camera's scale. It may reach beyond
// the canvas box when zoomed in.
QRectF EffectAreaEditor::effectFrame() const {
    const EffectSpan* e = effect();
    if (!e || !renderer())
        return {};
    return QRectF(editorPoint(QPointF(e->x, e->y)),
                  editorPoint(QPointF(e->x + e->width, e->y + e->height)))
        .normalized();
}

// An odd number is a right corner and a number from 2 up is a bottom one, so this depends on the
// values of Handle: 2 gives left and bottom. The square is centred on the corner and reaches 11
// points outside the frame.
QRectF EffectAreaEditor::handleRect(int handle) const {
    const QRectF frame = effectFrame();
    if (frame.isNull())
        return {};
    const QPointF corner(handle % 2 ? frame.right() : frame.left(),
                         handle >= 2 ? frame.bottom() : frame.top());
    return QRectF(corner - QPointF(kHandleHit / 2, kHandleHit / 2), QSizeF(kHandleHit, kHandleHit));
}

// The label sits above the frame until the canvas's top is in the way. With the canvas's top at
// 30, a frame at 200 has its label at 178, but a frame at 40 gets max(18, 34) = 34, over the frame
// itself. The text has 6 points of room at each side and 2 above and below.
QRectF EffectAreaEditor::labelRect() const {
    const EffectSpan* e = effect();
    if (!e || !renderer())
        return {};
    const QRectF frame = effectFrame();
    const QFontMetricsF metrics(labelFont());
    const QSizeF size(metrics.horizontalAdvance(title(e->kind)) + 12, metrics.height() + 4);
    return QRectF(
        QPointF(frame.left(), std::max(frame.top() - kLabelRise, canvasBox().top() + kLabelFloor)),
        size);
}

// Only the position is limited, so pushing against an edge never shrinks the rectangle. A start at
// x 0.7 with width 0.2, moved by 0.3, would be at 1.0 and stops at 0.8.
QRectF EffectAreaEditor::moved(const QRectF& start, QPointF delta) {
    const QRectF r = start.translated(delta);
    // Stops at the video's edges; a rectangle wider than the video keeps its left edge at 0.
    const double x = std::max(std::min(std::max(r.x(), 0.0), 1 - r.width()), 0.0);
    const double y = std::max(std::min(std::max(r.y(), 0.0), 1 - r.height()), 0.0);
    return QRectF(x, y, start.width(), start.height());
}

QRectF EffectAreaEditor::resized(const QRectF& start, int handle, QPointF pointer) {
    const bool left = handle == topLeft || handle == bottomLeft;
    const bool top = handle == topLeft || handle == topRight;
    const QPointF anchor(left ? start.x() + start.width() : start.x(),
                         top ? start.y() + start.height() : start.y());
    const QPointF p(std::clamp(pointer.x(), 0.0, 1.0), std::clamp(pointer.y(), 0.0, 1.0));
    // At least the smallest side, at most the whole video, and inside it.
    const double w = std::min(std::max(std::abs(p.x() - anchor.x()), kMinimumSide), 1.0);
    const double h = std::min(std::max(std::abs(p.y() - anchor.y()), kMinimumSide), 1.0);
    // The smallest side can push the rectangle over an edge. With the anchor at 0.99 and the
    // pointer at 1.0 the width becomes 0.02, and x goes back from 0.99 to 0.98.
    const double x = std::clamp(std::min(anchor.x(), p.x()), 0.0, 1 - w);
    const double y = std::clamp(std::min(anchor.y(), p.y()), 0.0, 1 - h);
    return QRectF(x, y, w, h);
}

// Changes a copy of the project and hands it over whole. There is no update() here, because
// refresh() repaints on settingsChanged.
void EffectAreaEditor::write(const QRectF& r) {
    const std::optional<QUuid> id = model_.selectedEffect();
    if (!id)
        return;
    // The first effect with the id; none (deleted meanwhile): the drag changes nothing.
    StudioSettings s = model_.settings();
    QList<EffectSpan> effects = s.effects();
    for (EffectSpan& e : effects) {
        if (e.id != *id)
            continue;
        e.x = r.x();
        e.y = r.y();
        e.width = r.width();
        e.height = r.height();
        s.setEffects(effects);
        model_.setSettings(s);
        return;
    }
}

// Only a left press on the canvas can start a drag, so frame parts cut off in painting cannot be
// grabbed either. In a small frame whose hit squares overlap, the lowest handle number wins.
void EffectAreaEditor::mousePressEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    pressed_.reset();
    if (event->button() == Qt::LeftButton && isEditing() && canvasBox().contains(at)) {
        // Handles lie over the frame.
        for (int i = 0; i < 4 && !pressed_; ++i)
            if (handleRect(i).contains(at))
                pressed_ = i;
        if (!pressed_ && effectFrame().contains(at))
            pressed_ = -1;
    }
    if (!pressed_) {
        event->ignore(); // to the preview under the editor
        return;
    }
    pressAt_ = at;
    dragging_ = false;
    startRect_.reset();
}

// Each step is worked out from the rectangle at the start of the drag, not from the last one
// written. A pointer that goes past an edge and comes back therefore brings the rectangle back
// with it, without drift.
void EffectAreaEditor::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_ || !isEditing())
        return;
    const QPointF at = event->position();
    if (!dragging_) {
        // Tested only until the drag begins; after that, even a return to the press point is
        // written, so the rectangle can go back to its start.
        if (std::hypot(at.x() - pressAt_.x(), at.y() - pressAt_.y()) < kDragThreshold)
            return;
        dragging_ = true;
    }
    // effect() is not null here, because isEditing() was checked above.
    if (!startRect_)
        startRect_ = rectOf(*effect());
    // The press point is kept in editor points and mapped again at each step, so both ends of the
    // movement go through the same camera even if the playhead has moved. A resize uses the
    // pointer itself, so the corner jumps to it from wherever the hit square was pressed.
    if (*pressed_ < 0)
        write(moved(*startRect_, normalizedPoint(at) - normalizedPoint(pressAt_)));
    else
        write(resized(*startRect_, *pressed_, normalizedPoint(at)));
}

// Nothing is left to write, as the last move already stored its rectangle.
void EffectAreaEditor::mouseReleaseEvent(QMouseEvent*) {
    pressed_.reset();
    dragging_ = false;
    startRect_.reset();
}

void EffectAreaEditor::paintEvent(QPaintEvent*) {
    const EffectSpan* e = effect();
    if (!e || !renderer())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Nothing outside the video canvas: frame parts and handles beyond it are cut off.
    p.setClipRect(canvasBox());

    const QRectF frame = effectFrame();
    p.fillPath(DS::continuousRoundedRect(frame, kFrameRadius), ControlPainting::white(0.06));
    // A 1.5-point border inside the frame, dashed 5 on and 4 off (Qt counts in pen widths).
    QPen dashed(Qt::white, 1.5);
    dashed.setDashPattern({5 / 1.5, 4 / 1.5});
    p.setPen(dashed);
    p.setBrush(Qt::NoBrush);
    // Half the pen's width is taken off each side and off the radius, which keeps the whole line
    // within the frame and its corners parallel to the fill's.
    p.drawPath(
        DS::continuousRoundedRect(frame.adjusted(0.75, 0.75, -0.75, -0.75), kFrameRadius - 0.75));

    for (int i = 0; i < 4; ++i) {
        const QPointF centre = handleRect(i).center();
        const double r = kHandleDiameter / 2;
        QPainterPath dot;
        dot.addEllipse(centre, r, r);
        // Drawn before the dot, so the white covers the middle of the glow.
        ControlPainting::glow(p, dot, Qt::black, 0.4, 2, QPointF(0, 0));
        p.fillPath(dot, Qt::white);
    }

    const QRectF label = labelRect();
    QPainterPath capsule;
    capsule.addRoundedRect(label, label.height() / 2, label.height() / 2);
    // Black at 60 percent: 153 of 255.
    p.fillPath(capsule, QColor(0, 0, 0, 153));
    p.setPen(Qt::white);
    p.setFont(labelFont());
    p.drawText(label, Qt::AlignCenter, title(e->kind));
}
