#pragma once

#include "annotate/document/AnnotateTransform.h"

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

// The whole-image edits that go through pixels: crop, quarter turns, mirrors and resizing.
// Results are Format_ARGB32_Premultiplied and bounded in size, so that repeated edits cannot
// grow an image without limit. Stateless; safe on any thread.
namespace RasterEdits {

constexpr int maxSide = 16384;
constexpr qint64 maxPixels = qint64(1) << 28;

// Whether a bitmap of this size may be made.
bool fits(QSize size);
// What the editor tells the user when an edit would pass the bound.
QString tooLargeMessage();

// The crop of a rectangle in points over an image of `pixelSize` pixels at `scale`: the
// points kept (made whole, inside the image) and the pixels to cut (made whole, inside the
// image). None when less than 2 × 2 points would remain or the rectangle is not finite.
struct Crop {
    QRectF points;
    QRect pixels;
};
std::optional<Crop> crop(const QRectF& rect, QSize pixelSize, double scale);

// A quarter turn or mirror; a null image when it cannot be made.
QImage transformed(const QImage& image, AnnotateTransform transform);

// The size after resizing by `factor`: each side rounded, halves away from zero, at least 1.
// None for a factor that is not finite and positive.
std::optional<QSize> resizedSize(QSize size, double factor);
// A smooth resize to resizedSize(); a null image when the factor is invalid, the result
// does not fit, or it cannot be made.
QImage resized(const QImage& image, double factor);

} // namespace RasterEdits
