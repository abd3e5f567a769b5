/*
 * Measures the surround from four pixels near the corners, then scans a grid for pixels that stand
 * out from it and boxes them. Both entry points read the image through the same pixel conversion
 * and corner means, so the colour they report is the same. Scanning happens in pixels; the box and
 * margin are converted to points at the end.
 */
#include "background/MarginBalance.h"

#include "util/ScrollStitcher.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace MarginBalance {
namespace {

constexpr int tolerance = 18;

// A zero, negative or non-finite scale counts as 1, so that the divisions in balance() stay
// finite.
double pointScale(const ScreenImage& image) {
    return std::isfinite(image.scale) && image.scale > 0 ? image.scale : 1.0;
}

// sRGB premultiplied 32-bit pixels, read as blue, green, red, alpha bytes: the program's one
// pixel reader, so that a capture tagged with another colour space is measured in sRGB.
QImage premultiplied(const QImage& image) {
    return ScrollStitcher::pixels(image);
}

// Channel means in 0…255, so that truncating them gives back whole byte values exactly.
struct Means {
    double red, green, blue;
};

// At a width or height of 2 the inset w - 2 or h - 2 is 0, still inside the image; anything
// smaller would index outside it. Alpha is not read.
std::optional<Means> cornerMeans(const QImage& pixels) {
    const int w = pixels.width(), h = pixels.height();
    if (w < 2 || h < 2)
        return std::nullopt;
    const QPoint corners[] = {{1, 1}, {w - 2, 1}, {1, h - 2}, {w - 2, h - 2}};
    Means sum{0, 0, 0};
    for (const QPoint& p : corners) {
        const uchar* px = pixels.constScanLine(p.y()) + 4 * p.x();
        sum.blue += px[0];
        sum.green += px[1];
        sum.red += px[2];
    }
    return Means{sum.red / 4, sum.green / 4, sum.blue / 4};
}

} // namespace

std::optional<QColor> edgeColor(const ScreenImage& image) {
    if (image.isNull())
        return std::nullopt;
    const auto means = cornerMeans(premultiplied(image.image));
    if (!means)
        return std::nullopt;
    return QColor::fromRgbF(float(means->red / 255), float(means->green / 255),
                            float(means->blue / 255));
}

std::optional<Result> balance(const ScreenImage& image) {
    if (image.isNull())
        return std::nullopt;
    const QImage pixels = premultiplied(image.image);
    const auto means = cornerMeans(pixels);
    if (pixels.isNull() || !means)
        return std::nullopt;
    // The comparison uses truncated means: corner values 254, 255, 255 and 255 average 254.75 and
    // compare as 254. The returned colour keeps the fraction.
    const int r = int(means->red), g = int(means->green), b = int(means->blue);
    const int w = pixels.width(), h = pixels.height();
    const int shorter = std::min(w, h);
    // Integer division: a shorter side of 1199 still samples every pixel, 1200 every second one.
    const int step = shorter < 600 ? 1 : shorter / 600;

    // The box starts inverted, so the first differing sample sets all four sides, and a scan
    // without one leaves minX above maxX for the check below.
    int minX = w, minY = h, maxX = -1, maxY = -1;
    for (int y = 0; y < h; y += step) {
        const uchar* line = pixels.constScanLine(y);
        for (int x = 0; x < w; x += step) {
            const uchar* px = line + 4 * x;
            if (std::abs(px[2] - r) > tolerance || std::abs(px[1] - g) > tolerance ||
                std::abs(px[0] - b) > tolerance) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    if (minX >= maxX || minY >= maxY)
        return std::nullopt;

    // Rounds outward to whole points, with maxX + 1 as the exclusive edge: at scale 2, pixels 21
    // to 100 become points 10 to 51.
    const double k = pointScale(image);
    const double left = std::floor(minX / k), top = std::floor(minY / k);
    const double right = std::ceil((maxX + 1) / k), bottom = std::ceil((maxY + 1) / k);
    const QRectF content(left, top, right - left, bottom - top);
    const double margins =
        content.left() + content.top() + (w / k - content.right()) + (h / k - content.bottom());
    // Margins of 10, 20, 30 and 40 average 25; four margins of 2 are raised to 8.
    const double margin = std::clamp(margins / 4, 8.0, 64.0);
    const QColor color = QColor::fromRgbF(float(means->red / 255), float(means->green / 255),
                                          float(means->blue / 255));
    return Result{content, margin, color};
}

} // namespace MarginBalance
