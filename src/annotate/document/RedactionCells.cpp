#include "annotate/document/RedactionCells.h"

#include "annotate/document/EffectImages.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace RedactionCells {

namespace {

constexpr double kTint = 0.2;

int median(std::vector<int>& values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// The median colour of the pixels along the edge of `area` (which lies inside the image).
QRgb edgeColour(const QImage& image, const QRect& area) {
    std::vector<int> a, r, g, b;
    const auto take = [&](int x, int y) {
        const QRgb p = image.pixel(x, y);
        a.push_back(qAlpha(p));
        r.push_back(qRed(p));
        g.push_back(qGreen(p));
        b.push_back(qBlue(p));
    };
    for (int x = area.left(); x <= area.right(); ++x) {
        take(x, area.top());
        take(x, area.bottom());
    }
    for (int y = area.top() + 1; y < area.bottom(); ++y) {
        take(area.left(), y);
        take(area.right(), y);
    }
    return qRgba(median(r), median(g), median(b), median(a));
}

// The pixel of `area` farthest in colour from `background`: the ink of the covered text.
QRgb inkColour(const QImage& image, const QRect& area, QRgb background) {
    QRgb ink = background;
    int farthest = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = line[x];
            const int d = std::abs(qRed(p) - qRed(background)) +
                          std::abs(qGreen(p) - qGreen(background)) +
                          std::abs(qBlue(p) - qBlue(background));
            if (d > farthest) {
                farthest = d;
                ink = p;
            }
        }
    }
    return ink;
}

QRgb mixed(QRgb a, QRgb b, double t) {
    const auto mix = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return qRgba(mix(qRed(a), qRed(b)), mix(qGreen(a), qGreen(b)), mix(qBlue(a), qBlue(b)),
                 mix(qAlpha(a), qAlpha(b)));
}

int floorToGrid(int value, int anchor, int cell) {
    return anchor + int(std::floor(double(value - anchor) / cell)) * cell;
}

} // namespace

QImage make(const ScreenImage& base, const QRectF& points) {
    if (base.isNull() || points.isEmpty())
        return {};
    const double scale = base.scale > 0 ? base.scale : 1;
    const QRect pixels(
        QPoint(int(std::floor(points.left() * scale)), int(std::floor(points.top() * scale))),
        QPoint(int(std::ceil(points.right() * scale)) - 1,
               int(std::ceil(points.bottom() * scale)) - 1));
    const QImage source = base.image.convertToFormat(QImage::Format_ARGB32);
    const QRect inside = pixels.intersected(source.rect());
    if (pixels.isEmpty() || inside.isEmpty())
        return {};

    // A flat field over whole cells of the document's grid (anchored at the bottom-left
    // corner), pixelated with the usual grain, then cut to the rectangle.
    const int cell = std::max(1, int(std::lround(EffectImages::cellPoints * scale)));
    const int anchorY = source.height();
    const int left = floorToGrid(pixels.left(), 0, cell);
    const int top = floorToGrid(pixels.top(), anchorY, cell);
    const int right = floorToGrid(pixels.right(), 0, cell) + cell;
    const int bottom = floorToGrid(pixels.bottom(), anchorY, cell) + cell;
    QImage field(right - left, bottom - top, QImage::Format_ARGB32_Premultiplied);
    // The background tinted a fixed part of the way towards the ink, so the covered place
    // shows as a field; which characters were there changes nothing.
    const QRgb background = edgeColour(source, inside);
    field.fill(QColor::fromRgba(mixed(background, inkColour(source, inside, background), kTint)));
    const QImage cells = EffectImages::makePixelated(ScreenImage{field, scale});
    return cells.copy(pixels.translated(-left, -top));
}

} // namespace RedactionCells
