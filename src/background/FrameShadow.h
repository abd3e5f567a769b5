#pragma once

#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QRectF>

// The soft shadow under a background's rounded frame. Offset and blur are device pixels, so
// a shadow looks the same at every zoom and export scale.
//
// The frame is painted opaque over its shadow, so only the band around the frame can show:
// the shadow is blurred on a reduced copy and only that band is drawn, which keeps a 4K
// capture's shadow cheap.
struct FrameShadow {
    QPointF offset;  // device pixels, y downward
    double blur = 0; // device pixels; the Gaussian's sigma is half of it
    QColor color;

    // Paints the shadow of the rounded rectangle `frame` (user space) with corner `radius`.
    // Whatever is painted over the frame afterwards must cover it: the inside is skipped.
    void paint(QPainter& painter, const QRectF& frame, double radius) const;
};
