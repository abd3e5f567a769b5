/*
 * Draws the pin and turns its input into calls on the controller. The image is painted first, then
 * the rim, the close button while hovered and the zoom badge while one is set; changes to that
 * state ask for a repaint. Zoom input goes to the controller, which resizes the panel and calls
 * back into showZoomBadge(). A drag is first offered to the window manager, and dragOffset_ is set
 * only when that cannot take over.
 */
#include "pin/PinView.h"

#include "design/DS.h"
#include "pin/PinController.h"
#include "pin/PinGeometry.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWindow>

namespace {
constexpr int kBadgeMs = 900;
constexpr int kResizeBorder = 6;
} // namespace

PinView::PinView(PinController* controller, const QImage& image, bool shadowed, QWidget* parent)
    : QWidget(parent)
    , controller_(controller)
    , image_(image)
    , shadowed_(shadowed) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    badgeWork_.setSingleShot(true);
    badgeWork_.setInterval(kBadgeMs);
    connect(&badgeWork_, &QTimer::timeout, this, [this] {
        badge_.reset();
        update();
    });
}

QRect PinView::closeButtonRect() {
    return QRect(6, 6, 22, 22);
}

void PinView::setImage(const QImage& image) {
    image_ = image;
    update();
}

void PinView::setHovering(bool hovering) {
    hovering_ = hovering;
    update();
}

void PinView::showZoomBadge(int percent) {
    badge_ = QStringLiteral("%1%").arg(percent);
    update();
    badgeWork_.start(); // each step restarts the 0.9 s
}

void PinView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Source replaces the pixels beneath, so the image's own transparency reaches the window
    // instead of being blended with what was there. The overlays need SourceOver again, or their
    // translucent colours would overwrite the image.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QRectF(rect()), image_);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setRenderHint(QPainter::Antialiasing);
    // Without a compositor the window has no shadow: the rim alone marks the pin's edge, so
    // it must read against light and dark windows alike.
    p.setPen(QPen(shadowed_ ? QColor(0, 0, 0, 64) : DS::Graphite::g400, 1));
    p.setBrush(Qt::NoBrush);
    // A pen 1 wide is centred on its path, so the half-unit inset keeps the whole stroke inside
    // the widget.
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    if (hovering_) {
        const QRectF button = closeButtonRect();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 153));
        p.drawEllipse(button);
        // Leaves a 9 x 9 cross inside the 22 x 22 button.
        const QRectF cross = button.adjusted(6.5, 6.5, -6.5, -6.5);
        p.setPen(QPen(Qt::white, 1.6));
        p.drawLine(cross.topLeft(), cross.bottomRight());
        p.drawLine(cross.topRight(), cross.bottomLeft());
    }
    if (badge_) {
        const QFont font = DS::systemFont(12, QFont::DemiBold);
        const QFontMetricsF metrics(font);
        const QSizeF text(metrics.horizontalAdvance(*badge_), metrics.height());
        const QPointF centre = QRectF(rect()).center();
        const QRectF box(centre.x() - text.width() / 2 - 8, centre.y() - text.height() / 2 - 4,
                         text.width() + 16, text.height() + 8);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 179));
        p.drawRoundedRect(box, 6, 6);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter, *badge_);
    }
}

void PinView::enterEvent(QEnterEvent*) {
    setHovering(true);
}

void PinView::leaveEvent(QEvent*) {
    setHovering(false);
}

void PinView::mousePressEvent(QMouseEvent* event) {
    if (!controller_)
        return;
    if (event->button() == Qt::RightButton) {
        QMenu* menu = controller_->menu();
        // popup() returns at once and the caller owns the menu, so the menu has to delete itself
        // when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // The whole square counts, including the corners outside the drawn circle, but only while the
    // button is shown.
    if (hovering_ && closeButtonRect().contains(event->position().toPoint())) {
        controller_->close();
        return;
    }
    QWindow* window = this->window()->windowHandle();
    // Near the right or bottom edge a window manager resizes the pin.
    const QPoint at = event->position().toPoint();
    // On a pin 200 wide, x from 194 up counts as the right edge; near both edges the corner is
    // resized. If the resize cannot start, the press goes on to a move.
    Qt::Edges edges;
    if (at.x() >= width() - kResizeBorder)
        edges |= Qt::RightEdge;
    if (at.y() >= height() - kResizeBorder)
        edges |= Qt::BottomEdge;
    if (edges && window && window->startSystemResize(edges))
        return;
    // A window manager moves the window itself; without one the pin follows by hand.
    if (window && window->startSystemMove())
        return;
    // The pointer's distance from the window's corner: a press at (510, 320) on a window at (500,
    // 300) stores (10, 20), and dragging to (600, 400) then puts the window at (590, 380).
    dragOffset_ = event->globalPosition().toPoint() - this->window()->pos();
}

void PinView::mouseMoveEvent(QMouseEvent* event) {
    if (dragOffset_ && (event->buttons() & Qt::LeftButton))
        window()->move(event->globalPosition().toPoint() - *dragOffset_);
}

void PinView::mouseReleaseEvent(QMouseEvent*) {
    dragOffset_.reset();
}

// Qt delivers the second press of a double-click here and not to mousePressEvent(), so it starts
// no drag.
void PinView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (controller_ && event->button() == Qt::LeftButton)
        controller_->applyZoom(1);
}

void PinView::wheelEvent(QWheelEvent* event) {
    if (!controller_)
        return;
    // Without pixel data the angle is used, at 120 per wheel notch. A purely horizontal scroll
    // gives 0, for which wheelZoom() returns nothing and the zoom stays.
    const bool precise = !event->pixelDelta().isNull();
    const double delta = precise ? event->pixelDelta().y() : event->angleDelta().y() / 120.0;
    if (const auto zoom = PinGeometry::wheelZoom(controller_->zoom(), delta, precise))
        controller_->applyZoom(*zoom);
    event->accept();
}

// QWidget has no separate handler for native gestures, so the pinch is caught here. Its value is a
// relative change: 0.05 at zoom 2 gives 2.1.
bool PinView::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture && controller_) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            controller_->applyZoom(
                PinGeometry::clampZoom(controller_->zoom() * (1 + gesture->value())));
            return true;
        }
    }
    return QWidget::event(event);
}

// Escape and the arrows work with or without Ctrl; the other keys need it. The menu exists only
// after a right click, so the shortcuts it displays are carried out here.
void PinView::keyPressEvent(QKeyEvent* event) {
    if (!controller_)
        return;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const int step = (event->modifiers() & Qt::ShiftModifier) ? 10 : 1;
    switch (event->key()) {
    case Qt::Key_Escape:
        return controller_->close();
    case Qt::Key_Left:
        return controller_->move(-step, 0);
    case Qt::Key_Right:
        return controller_->move(step, 0);
    case Qt::Key_Up:
        return controller_->move(0, -step);
    case Qt::Key_Down:
        return controller_->move(0, step);
    default:
        break;
    }
    if (!ctrl)
        return QWidget::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_S:
        return controller_->save();
    case Qt::Key_C:
        return controller_->copy();
    case Qt::Key_W:
        return controller_->close();
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        return controller_->zoomIn();
    case Qt::Key_Minus:
        return controller_->zoomOut();
    case Qt::Key_0:
        return controller_->applyZoom(1);
    case Qt::Key_L:
        // Also works while locked, as long as the pin keeps the keyboard focus.
        return controller_->isLocked() ? controller_->unlock() : controller_->lock();
    default:
        return QWidget::keyPressEvent(event);
    }
}
