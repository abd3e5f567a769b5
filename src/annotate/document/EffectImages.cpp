#include "annotate/document/EffectImages.h"

#include "platform/imaging/ImageFilters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// A fixed grey for each cell from its grid position: the same cell always gets the same
// grain, and no state or seed is involved.
double grainOf(int column, int row) {
    uint32_t h = uint32_t(column) * 0x9E3779B1u ^ (uint32_t(row) + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    const double noise = (h & 0xFFFFFF) / double(0xFFFFFF);
    return (noise - 0.5) * EffectImages::grainContrast + 0.5;
}

// Soft-light blend of a grain value over one colour component (both 0…1).
double softLight(double backdrop, double grain) {
    if (grain <= 0.5)
        return backdrop - (1 - 2 * grain) * backdrop * (1 - backdrop);
    const double d =
        backdrop <= 0.25 ? ((16 * backdrop - 12) * backdrop + 4) * backdrop : std::sqrt(backdrop);
    return backdrop + (2 * grain - 1) * (d - backdrop);
}

QRgb withGrain(QRgb premultiplied, double grain) {
    const int alpha = qAlpha(premultiplied);
    if (alpha == 0)
        return premultiplied;
    const QRgb plain = qUnpremultiply(premultiplied);
    const auto blend = [&](int c) {
        return std::clamp(int(std::lround(softLight(c / 255.0, grain) * 255)), 0, 255);
    };
    return qPremultiply(
        qRgba(blend(qRed(plain)), blend(qGreen(plain)), blend(qBlue(plain)), alpha));
}

int pixels(double points, double scale) {
    return std::max(1, int(std::lround(points * (scale > 0 ? scale : 1))));
}

} // namespace

QImage EffectImages::blurred(const ScreenImage& base) {
    if (blurred_.isNull())
        blurred_ = makeBlurred(base);
    return blurred_;
}

QImage EffectImages::pixelated(const ScreenImage& base) {
    if (pixelated_.isNull())
        pixelated_ = makePixelated(base);
    return pixelated_;
}

void EffectImages::clear() {
    blurred_ = QImage();
    pixelated_ = QImage();
}

QImage EffectImages::makeBlurred(const ScreenImage& base) {
    const double scale = base.scale > 0 ? base.scale : 1;
    return ImageFilters::gaussianBlur(base.image, blurPoints * scale, ImageFilters::Edges::repeat);
}

QImage EffectImages::makePixelated(const ScreenImage& base) {
    if (base.isNull())
        return {};
    // The grid is anchored at the bottom-left corner, so the bottom row of cells is whole.
    const int cell = pixels(cellPoints, base.scale);
    const QPoint anchor(0, base.image.height());
    QImage cells = ImageFilters::cellMeans(base.image, cell, anchor);
    if (cells.isNull())
        return {};
    // Grain: each cell lightened or darkened by a grey of its own, numbered from the anchor.
    const int rowsAboveAnchor = cells.height();
    for (int y = 0; y < cells.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(cells.scanLine(y));
        for (int x = 0; x < cells.width(); ++x)
            line[x] = withGrain(line[x], grainOf(x, rowsAboveAnchor - 1 - y));
    }
    return ImageFilters::enlargeCells(cells, cell, anchor, base.image.size());
}
