/*
 * Draws a ring of fading spokes and lets a timer move the brightest position on by one. Showing
 * the widget starts the timer and hiding it stops it; step_ is kept, so the ring goes on from
 * where it stood.
 */
#include "studio/BusySpinner.h"

#include <QPainter>

namespace {
constexpr int kSpokes = 12;
// Whole milliseconds: 83 a step, so a full turn takes 996.
constexpr int kStepMs = 1000 / kSpokes;
} // namespace

BusySpinner::BusySpinner(int side, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , side_(side)
    , color_(color) {
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    timer_.setInterval(kStepMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % kSpokes;
        update();
    });
}

void BusySpinner::showEvent(QShowEvent*) {
    timer_.start();
}

void BusySpinner::hideEvent(QHideEvent*) {
    timer_.stop();
}

void BusySpinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal radius = side_ / 2.0;
    const qreal width = std::max(1.5, side_ / 9.0);
    p.translate(side_ / 2.0, side_ / 2.0);
    for (int i = 0; i < kSpokes; ++i) {
        // The leading spoke is opaque; the ones behind it fade to a quarter.
        const int behind = (step_ - i + kSpokes) % kSpokes;
        QColor c = color_;
        // At step_ 0, spoke 0 keeps the full alpha, spoke 11 is one behind, and spoke 1 is eleven
        // behind and gets a quarter.
        c.setAlphaF(float(c.alphaF() * (1.0 - 0.75 * behind / (kSpokes - 1))));
        p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap));
        p.save();
        p.rotate(i * 360.0 / kSpokes);
        // The inset of half the pen width keeps the round cap inside the widget.
        p.drawLine(QPointF(0, -radius + width / 2), QPointF(0, -radius * 0.45));
        p.restore();
    }
}
