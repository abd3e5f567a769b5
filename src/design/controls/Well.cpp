#include "design/controls/Well.h"

#include "design/DS.h"
#include "design/controls/ControlPainting.h"

#include <QPainter>

Well::Well(qreal radius, QWidget* parent)
    : QWidget(parent)
    , radius_(radius) {}

void Well::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    p.fillPath(DS::continuousRoundedRect(r, radius_), ControlPainting::white(0.05));
    // The 1-point rim lies inside the shape: its path is inset by half the pen.
    p.setPen(QPen(ControlPainting::white(0.06), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(DS::continuousRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius_ - 0.5));
}
