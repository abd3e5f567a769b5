#pragma once

#include <QRectF>

class QPainter;

// Drawing of free-painting views (the selection overlay's size and hint labels).
namespace DSDraw {
// A dark floating pill with a soft shadow below and a faint rim. The shadow applies to the
// fill only; the painter's state is restored afterwards.
void pill(QPainter& painter, const QRectF& rect, qreal radius);
} // namespace DSDraw
