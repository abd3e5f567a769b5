#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>

class QPainter;

// Soft drop shadows for code-drawn art: the alpha of a layer, blurred and tinted, painted
// beneath it. `blur` follows the usual shadow-radius convention (a Gaussian of standard
// deviation blur / 2), approximated by three box passes in each direction.
namespace Shadow {

// The blurred alpha of `layer` in `color`, padded by 1.5 × `blur` on every side (so it
// must be drawn at layer position − padding(blur)).
QImage blurred(const QImage& layer, qreal blur, const QColor& color);
int padding(qreal blur);

// Paints the shadow of `layer` (drawn at `at`), moved by `offset` (y down).
void paint(QPainter& painter, const QImage& layer, QPointF at, QPointF offset, qreal blur,
           const QColor& color);

} // namespace Shadow
