/*
 * Paints a pill from the bottom up as glow, fill and rim; the order matters because the nearly
 * opaque fill covers the glow inside the shape.
 */
#include "design/controls/DSDraw.h"

#include "design/controls/ControlPainting.h"

#include <QPainter>
#include <QPainterPath>

namespace DSDraw {

void pill(QPainter& painter, const QRectF& rect, qreal radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    // Shadow 4 points below, blurred by 14, black at 0.4.
    ControlPainting::glow(painter, shape, QColor(0, 0, 0), 0.4 * 0.5, 14, QPointF(0, 4));
    painter.fillPath(shape, QColor(22, 23, 29, 219)); // 0.86
    QPainterPath rim;
    // Inset by half a point, so the one-point rim does not spill over the edge of rect.
    rim.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ControlPainting::white(0.12), 1));
    painter.drawPath(rim);
    painter.restore();
}

} // namespace DSDraw
