#pragma once

#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <functional>

// A soft shadow under whatever a drawing function paints. The offset and blur are in device
// pixels, as shadows are on every output: they do not grow with the view's zoom or the
// image's scale.
struct DropShadow {
    QPointF offset; // device pixels, y downward
    double blur = 0;
    QColor color = QColor(0, 0, 0, 89);

    // The standard shadow of strokes and boxes: 1 pixel down, blur max(0.6·w, 2), black at
    // 35 %.
    static DropShadow standard(double lineWidth);

    // Paints `draw` once as a shadow (its coverage blurred and tinted, then offset) and does
    // not paint it otherwise: callers paint the shape itself afterwards. `bounds` is where
    // `draw` paints, in the painter's user space. The painter's clip applies.
    void paint(QPainter& painter, const QRectF& bounds,
               const std::function<void(QPainter&)>& draw) const;
};
