/*
 * Paints a ring with an arc whose start angle comes from an endless animation. Each animation step
 * stores the angle and asks for a repaint, and the show and hide events start and stop the steps.
 */
#include "design/controls/ProgressSpinner.h"

#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

ProgressSpinner::ProgressSpinner(const QColor& tint, qreal diameter, QWidget* parent)
    : QWidget(parent)
    , tint_(tint)
    , diameter_(diameter)
    , turn_(new QVariantAnimation(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    turn_->setStartValue(0.0);
    turn_->setEndValue(360.0);
    turn_->setDuration(1000);
    // A loop count of -1 repeats until stopped. Since 360 degrees looks like 0, the wrap is not
    // visible.
    turn_->setLoopCount(-1);
    connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        angle_ = value.toReal();
        update();
    });
}

bool ProgressSpinner::isTurning() const {
    return turn_->state() == QAbstractAnimation::Running;
}

QSize ProgressSpinner::sizeHint() const {
    const int side = int(std::ceil(diameter_));
    return QSize(side, side);
}

void ProgressSpinner::showEvent(QShowEvent*) {
    turn_->start();
}

void ProgressSpinner::hideEvent(QHideEvent*) {
    turn_->stop();
}

void ProgressSpinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal pen = std::max<qreal>(1.5, diameter_ / 8);
    // A stroke straddles its path, so the ring is smaller by one pen width and its outer edge
    // stays within the diameter. For 14 points the pen is 1.75 and the ring 12.25.
    const qreal side = std::min<qreal>(std::min(width(), height()), diameter_) - pen;
    const QRectF ring(QPointF((width() - side) / 2, (height() - side) / 2), QSizeF(side, side));
    // A faint full track under the turning arc, as the system's small spinner draws.
    QColor track = tint_;
    track.setAlphaF(tint_.alphaF() * 0.25);
    p.setPen(QPen(track, pen));
    p.drawEllipse(ring);
    p.setPen(QPen(tint_, pen, Qt::SolidLine, Qt::RoundCap));
    // Qt's angles run counter-clockwise in sixteenths of a degree; the arc turns clockwise.
    p.drawArc(ring, int(std::lround(-angle_ * 16)), 270 * 16);
}
