#include "annotate/document/RasterEdits.h"

#include <QTransform>
#include <cmath>

namespace RasterEdits {
namespace {

// Origin rounded down, far edges rounded up.
QRectF integral(const QRectF& r) {
    const double left = std::floor(r.left()), top = std::floor(r.top());
    return QRectF(left, top, std::ceil(r.right()) - left, std::ceil(r.bottom()) - top);
}

QImage premultiplied(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

bool fits(QSize size) {
    return size.width() >= 1 && size.height() >= 1 && size.width() <= maxSide &&
           size.height() <= maxSide && qint64(size.width()) * size.height() <= maxPixels;
}

QString tooLargeMessage() {
    return QStringLiteral("The image would be larger than %1 × %1 pixels").arg(maxSide);
}

std::optional<Crop> crop(const QRectF& rect, QSize pixelSize, double scale) {
    if (!std::isfinite(rect.x()) || !std::isfinite(rect.y()) || !std::isfinite(rect.width()) ||
        !std::isfinite(rect.height()) || !(scale > 0))
        return std::nullopt;
    const QSizeF pointSize(pixelSize.width() / scale, pixelSize.height() / scale);
    const QRectF inside = rect.normalized().intersected(QRectF(QPointF(0, 0), pointSize));
    // The size is checked before rounding out, so that a drag under 2 points crops nothing
    // even where its rounded rectangle would be 2 points wide.
    if (inside.width() < 2 || inside.height() < 2)
        return std::nullopt;
    const QRectF points = integral(inside);
    const QRectF pixels = integral(QRectF(points.x() * scale, points.y() * scale,
                                          points.width() * scale, points.height() * scale));
    // A point size that is not whole (an odd pixel size at scale 2) must not reach past the
    // last pixel.
    return Crop{points, pixels.toRect().intersected(QRect(QPoint(0, 0), pixelSize))};
}

QImage transformed(const QImage& image, AnnotateTransform transform) {
    if (image.isNull())
        return {};
    switch (transform) {
    case AnnotateTransform::rotateLeft:
        return premultiplied(image.transformed(QTransform().rotate(-90)));
    case AnnotateTransform::rotateRight:
        return premultiplied(image.transformed(QTransform().rotate(90)));
    case AnnotateTransform::flipHorizontal:
        return premultiplied(image.mirrored(true, false));
    case AnnotateTransform::flipVertical:
        return premultiplied(image.mirrored(false, true));
    }
    return {};
}

std::optional<QSize> resizedSize(QSize size, double factor) {
    if (!std::isfinite(factor) || !(factor > 0))
        return std::nullopt;
    const auto side = [&](int pixels) {
        return std::max(1.0, std::round(pixels * factor)); // std::round: halves away from 0
    };
    const double w = side(size.width()), h = side(size.height());
    if (w > maxSide || h > maxSide)
        return QSize(maxSide + 1, maxSide + 1); // past the bound: fits() refuses it
    return QSize(int(w), int(h));
}

QImage resized(const QImage& image, double factor) {
    const auto size = resizedSize(image.size(), factor);
    if (image.isNull() || !size || !fits(*size))
        return {};
    return premultiplied(image.scaled(*size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

} // namespace RasterEdits
