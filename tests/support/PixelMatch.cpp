#include "support/PixelMatch.h"

#include <algorithm>
#include <cstdlib>

namespace PixelMatch {
namespace {

int difference(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

} // namespace

int strayPixels(const QImage& shown, const QImage& expected, QPoint at, int tolerance,
                QImage* marked) {
    const QImage seen = shown.convertToFormat(QImage::Format_RGB32);
    const QImage wanted = expected.convertToFormat(QImage::Format_RGB32);
    int stray = 0;
    for (int y = 0; y < wanted.height(); ++y)
        for (int x = 0; x < wanted.width(); ++x) {
            const QPoint p = at + QPoint(x, y);
            if (!seen.rect().contains(p))
                continue;
            const QRgb pixel = seen.pixel(p);
            bool explained = false;
            for (int dy = -1; dy <= 1 && !explained; ++dy)
                for (int dx = -1; dx <= 1 && !explained; ++dx) {
                    const QPoint q(x + dx, y + dy);
                    explained = wanted.rect().contains(q) &&
                                difference(pixel, wanted.pixel(q)) <= tolerance;
                }
            if (!explained) {
                ++stray;
                if (marked && marked->rect().contains(p))
                    marked->setPixel(p, qRgb(255, 0, 255));
            }
        }
    return stray;
}

} // namespace PixelMatch
