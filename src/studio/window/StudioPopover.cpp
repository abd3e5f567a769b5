#include "studio/window/StudioPopover.h"

#include "design/DS.h"
#include "design/controls/ControlPainting.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <algorithm>

StudioPopover::StudioPopover(QWidget* content, QWidget* anchor)
    : QWidget(anchor, Qt::Popup | Qt::FramelessWindowHint)
    , content_(content)
    , anchor_(anchor) {
    setObjectName(QStringLiteral("popover"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QHBoxLayout(this);
    // The arrow takes room on the trailing side, towards the button.
    layout->setContentsMargins(0, 0, kArrow, 0);
    layout->setSpacing(0);
    content_->setParent(this);
    layout->addWidget(content_);
    // Leaves with its button, as a popover does when the view that carries it goes.
    connect(anchor, &QObject::destroyed, this, &QWidget::close);
}

StudioPopover* StudioPopover::open(QWidget* content, QWidget* anchor) {
    auto* popover = new StudioPopover(content, anchor);
    popover->adjustSize();
    popover->place();
    popover->show();
    content->setFocus();
    return popover;
}

QRect StudioPopover::bodyRect() const {
    return rect().adjusted(0, 0, -kArrow, 0);
}

void StudioPopover::place() {
    const QRect button(anchor_->mapToGlobal(QPoint(0, 0)), anchor_->size());
    const QSize size = this->size();
    QRect area = QRect(QPoint(0, 0), size);
    if (const QScreen* screen = anchor_->screen())
        area = screen->availableGeometry();
    // Left of the button, its middle at the button's middle, kept on the screen.
    const int x = std::max(area.left(), button.left() - size.width());
    const int top = std::clamp(button.center().y() - size.height() / 2, area.top(),
                               std::max(area.top(), area.bottom() + 1 - size.height()));
    move(x, top);
    // The arrow points at the button's middle, as far as the rounded body allows.
    const int y = std::clamp(button.center().y() - top, kRadius + kArrowHalf,
                             std::max(kRadius + kArrowHalf, size.height() - kRadius - kArrowHalf));
    tip_ = QPoint(size.width(), y);
    // Shaped to the body and its arrow, so nothing square shows round them.
    setMask(QRegion(outline().toFillPolygon().toPolygon()));
}

QPainterPath StudioPopover::outline() const {
    QPainterPath body = DS::continuousRoundedRect(QRectF(bodyRect()), kRadius);
    QPainterPath arrow;
    const QPointF tip(tip_);
    const qreal base = bodyRect().right() + 1;
    arrow.moveTo(base - 1, tip.y() - kArrowHalf);
    arrow.lineTo(tip);
    arrow.lineTo(base - 1, tip.y() + kArrowHalf);
    arrow.closeSubpath();
    return body.united(arrow);
}

void StudioPopover::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The window is not see-through: the corners outside the outline stay dark.
    p.fillRect(rect(), DS::Graphite::g850);
    const QPainterPath shape = outline();
    p.fillPath(shape, DS::Graphite::g800);
    p.setPen(QPen(ControlPainting::white(0.12), 1));
    p.drawPath(shape);
}

void StudioPopover::hideEvent(QHideEvent*) {
    if (closedSaid_)
        return;
    closedSaid_ = true;
    Q_EMIT closed();
}
