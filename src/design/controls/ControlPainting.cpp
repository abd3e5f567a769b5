/*
 * Shared painter steps for rims, highlights and glows. The functions that change the painter's
 * pen, brush or transform save and restore it, so callers can go on with their own settings.
 */
#include "design/controls/ControlPainting.h"

#include "design/DS.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <cmath>

namespace ControlPainting {

QColor white(qreal opacity) {
    // Rounded to the nearest step: 0.16 gives 40.8, so alpha 41.
    return QColor(255, 255, 255, int(std::lround(255 * opacity)));
}

void strokeBorder(QPainter& p, const QRectF& r, qreal radius, const QColor& color) {
    if (color.alpha() == 0)
        return;
    p.save();
    p.setBrush(Qt::NoBrush);
    // The path is inset by half a point and its radius reduced as much, so the one-point stroke
    // stays within r and parallel to its edge.
    p.setPen(QPen(color, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.drawPath(
        DS::continuousRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), std::max(0.0, radius - 0.5)));
    p.restore();
}

void topHighlightBorder(QPainter& p, const QRectF& r, qreal radius, qreal opacity) {
    // The gradient ends at half the height; below it the last, clear colour continues.
    QLinearGradient g(r.topLeft(), QPointF(r.left(), r.center().y()));
    g.setColorAt(0, white(opacity));
    g.setColorAt(1, white(0));
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QBrush(g), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.drawPath(
        DS::continuousRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), std::max(0.0, radius - 0.5)));
    p.restore();
}

void glow(QPainter& p, const QPainterPath& shape, const QColor& color, qreal opacity, qreal blur,
          QPointF offset) {
    // Approximate the blur with a few widening translucent strokes: cheap and smooth enough
    // for the small controls that carry a glow.
    p.save();
    p.translate(offset);
    const int steps = 5;
    // Strokes of full, 4/5, … 1/5 of the blur width overlap most near the outline, so the colour
    // thins outwards. Half of each stroke lies outside: a blur of 14 reaches 7 points.
    for (int i = steps; i >= 1; --i) {
        QColor c = color;
        c.setAlphaF(float(opacity / steps * 0.9));
        p.setPen(QPen(c, blur * i / steps, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    }
    QColor fill = color;
    fill.setAlphaF(float(opacity));
    p.fillPath(shape, fill);
    p.restore();
}

} // namespace ControlPainting
