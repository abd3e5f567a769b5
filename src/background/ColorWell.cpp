/*
 * Paints its colour as a rounded, outlined tile and repaints when the colour changes.
 */
#include "background/ColorWell.h"

#include "design/DS.h"

#include <QPainter>

ColorWell::ColorWell(QWidget* parent)
    : ColorWell(QSize(40, 32), parent) {}

ColorWell::ColorWell(QSize size, QWidget* parent)
    : QAbstractButton(parent)
    , size_(size) {
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
}

void ColorWell::setColor(const QColor& color) {
    if (color_ == color)
        return;
    color_ = color;
    update();
}

void ColorWell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a point in on each side, so the 1-point outline centred on this edge is not cut off: 40
    // × 32 leaves 39 × 31.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = DS::continuousRoundedRect(box, 6);
    p.fillPath(shape, color_);
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    p.drawPath(shape);
}
