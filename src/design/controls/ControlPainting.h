#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;

// Drawing steps the shared controls have in common.
namespace ControlPainting {
// White at the given opacity.
QColor white(qreal opacity);
// A 1-point rim drawn inside the rounded rectangle's edge.
void strokeBorder(QPainter& p, const QRectF& r, qreal radius, const QColor& color);
// A 1-point rim inside the edge whose colour fades from white at `opacity` at the top to
// clear at the vertical centre.
void topHighlightBorder(QPainter& p, const QRectF& r, qreal radius, qreal opacity);
// A soft coloured shadow of `shape`, blurred by `blur` points and moved by `offset`.
void glow(QPainter& p, const QPainterPath& shape, const QColor& color, qreal opacity, qreal blur,
          QPointF offset);
} // namespace ControlPainting
