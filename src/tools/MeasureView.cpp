/*
 * Turns pointer and key events into the ruler's state on one screen and repaints what changed. The
 * state has three phases: hovering with guides, dragging while dragStart_ is set, and a kept box
 * that holds until the next left press. The pointer handlers change these fields and then call
 * refresh(), which marks the area to repaint; paintEvent() draws afresh from scene().
 * Measurements, copying and closing go out through the handlers, each of which may be empty.
 */
#include "tools/MeasureView.h"

#include "platform/window/WindowHints.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

MeasureView::MeasureView(const ScreenImage& still, QImage pixels, const QRect& geometry,
                         Handlers handlers)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           WindowHints::bypassWindowManager | Qt::NoDropShadowWindowHint)
    , still_(still)
    , pixels_(std::move(pixels))
    , handlers_(std::move(handlers)) {
    setObjectName(QStringLiteral("measureView"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The still covers every pixel: nothing needs clearing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt would send moves only while a button is down, and hovering would not
    // update.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::CrossCursor);
    setGeometry(geometry);
}

// The scene points at this view's own still, so it must not outlive the view.
MeasureDrawing::Scene MeasureView::scene() const {
    MeasureDrawing::Scene s;
    s.still = &still_.image;
    s.scale = still_.scale > 0 ? still_.scale : 1;
    s.bounds = size();
    s.box = box_;
    if (!box_)
        s.hover = hover_;
    return s;
}

void MeasureView::refresh(bool everything) {
    const MeasureDrawing::Scene now = scene();
    const QRegion decorations = MeasureDrawing::decorations(now);
    // Past this test, box and lastBox_ are both set or both empty, which is why the code below may
    // dereference lastBox_.
    if (everything || now.box.has_value() != lastBox_.has_value()) {
        update(); // the dimming comes or goes
    } else {
        // The last decorations are included so that guides and labels at their old place get
        // painted over.
        QRegion dirty = lastDecorations_ + decorations;
        if (now.box && *now.box != *lastBox_) {
            // Only the band between the old and the new box changes its dimming.
            const QRegion before(lastBox_->toAlignedRect().adjusted(-1, -1, 1, 1));
            const QRegion after(now.box->toAlignedRect().adjusted(-1, -1, 1, 1));
            dirty += before.xored(after);
        }
        if (!dirty.isEmpty())
            update(dirty);
    }
    // Saved after use above, as the next call needs to know what this one left on screen.
    lastDecorations_ = decorations;
    lastBox_ = now.box;
}

// While a box is kept, a move just records the position: guides and the last measurement stay as
// they are. A box under way is not reported here but on release.
void MeasureView::pointerMoved(QPointF point) {
    if (!isVisible())
        return;
    mouse_ = point;
    if (dragStart_) {
        box_ = MeasureDrawing::dragBox(*dragStart_, point);
    } else if (!box_) {
        hover_ = MeasureDrawing::hover(pixels_, still_.scale > 0 ? still_.scale : 1, point);
        if (handlers_.measured)
            handlers_.measured(MeasureDrawing::measurement(hover_->width, hover_->height));
    }
    refresh();
}

void MeasureView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    MeasureDrawing::paint(painter, scene(), event->region());
}

void MeasureView::enterEvent(QEnterEvent* event) {
    // The screen under the pointer takes the keyboard, so Esc and Ctrl+C work anywhere.
    if (!isActiveWindow())
        activateWindow();
    setFocus(Qt::MouseFocusReason);
    pointerMoved(event->position());
}

// A box and a drag under way survive the pointer leaving; just the guides go.
void MeasureView::leaveEvent(QEvent*) {
    mouse_ = std::nullopt;
    hover_ = std::nullopt;
    refresh();
}

void MeasureView::mouseMoveEvent(QMouseEvent* event) {
    pointerMoved(event->position());
}

void MeasureView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        if (handlers_.close)
            handlers_.close();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    dragStart_ = event->position();
    box_ = std::nullopt;
    refresh();
}

void MeasureView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragStart_)
        return;
    // Cleared before pointerMoved() below, which would otherwise take the release for another drag
    // step and make the box again.
    dragStart_ = std::nullopt;
    if (box_ && MeasureDrawing::keepsBox(*box_)) {
        if (handlers_.measured)
            handlers_.measured(MeasureDrawing::boxText(*box_));
        refresh();
        return;
    }
    // A click or a tiny drag brings the guides back.
    box_ = std::nullopt;
    pointerMoved(event->position());
}

void MeasureView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (handlers_.close)
            handlers_.close();
        return;
    }
    // The explicit test accepts Ctrl+C even where the platform's copy shortcut is another one, and
    // also with further modifiers held.
    const bool copy = event->matches(QKeySequence::Copy) ||
                      (event->key() == Qt::Key_C && (event->modifiers() & Qt::ControlModifier));
    if (copy) {
        if (handlers_.copy)
            handlers_.copy();
        return;
    }
    QWidget::keyPressEvent(event);
}
