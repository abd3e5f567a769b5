#pragma once

#include <QImage>
#include <QRect>

// Compares what a window shows with the image it should show there.
namespace PixelMatch {

// The pixels of `shown` inside the rectangle of `expected`'s size at `at` that match no pixel
// of `expected` within one pixel and `tolerance` levels per channel: what antialiasing and
// scaling cannot explain (a stray copy, a missing mark, a clipped edge). Each is painted
// magenta into `marked` when given.
int strayPixels(const QImage& shown, const QImage& expected, QPoint at, int tolerance = 40,
                QImage* marked = nullptr);

} // namespace PixelMatch
