/*
 * Paints one number on a glass square and rolls from the old number to the new one. setValue()
 * keeps both numbers and restarts a progress value that runs from 0 to 1; paintEvent() derives the
 * opacity and offset of each number from it.
 */
#include "capture/selection/CountdownView.h"

#include "design/DS.h"
#include "design/GlassSurface.h"
#include "design/controls/ControlAnimation.h"

#include <QPainter>

namespace {
constexpr qreal kRadius = 30;
} // namespace

CountdownView::CountdownView(int value, bool translucent, QWidget* parent)
    : QWidget(parent)
    , value_(value)
    , previous_(value)
    , translucent_(translucent)
    , roll_(new ControlAnimation(this, DS::spring(), 1)) {
    resize(sizeHint());
    // Without a compositor nothing blends the clear margin and the rounded corners with the
    // desktop: cut the window to the glass square instead.
    if (!translucent_)
        setMask(
            QRegion(DS::continuousRoundedRect(glassRect(), kRadius).toFillPolygon().toPolygon()));
}

QRectF CountdownView::glassRect() {
    return QRectF(24, 24, 112, 112);
}

void CountdownView::setValue(int value, bool animated) {
    previous_ = value_;
    value_ = value;
    // Jump back to 0 first: after a finished roll the progress rests at 1, so targeting 1 alone
    // would show no movement.
    roll_->setTarget(0, false);
    roll_->setTarget(1, animated);
}

void CountdownView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF square = glassRect();
    GlassSurface::paint(p, square, kRadius, true, translucent_);
    QFont font = DS::systemFont(60, QFont::Bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    p.setFont(font);
    p.setClipRect(square);
    // The clamp keeps spring overshoot out of opacity and offset. Travel is 112 × 0.6 = 67.2
    // points, so at t = 0.25 the old number sits 16.8 points down at opacity 0.75 and the new one
    // 50.4 points up at 0.25.
    const qreal t = std::clamp(roll_->value(), 0.0, 1.0);
    const qreal travel = square.height() * 0.6;
    if (t < 1 && previous_ != value_) {
        p.setOpacity(1 - t);
        p.setPen(Qt::white);
        p.drawText(square.translated(0, travel * t), Qt::AlignCenter, QString::number(previous_));
    }
    p.setOpacity(t);
    p.setPen(Qt::white);
    p.drawText(square.translated(0, -travel * (1 - t)), Qt::AlignCenter, QString::number(value_));
}
