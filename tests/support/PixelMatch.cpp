/*
 * Compares pictures pixel by pixel in two ways. strayPixels crops the shown picture to the
 * expected area, smooths both with boxMean when asked, and counts the pixels for which difference
 * finds no close match nearby. psnr instead condenses the whole difference between two pictures of
 * one size into a single figure. Both work on RGB32 copies, so the compared pictures stay as they
 * were.
 */
#include "support/PixelMatch.h"

#include <cmath>
#include <limits>

#include <algorithm>
#include <cstdlib>

namespace PixelMatch {
namespace {

// The largest gap of the three channels, not their sum: (10, 20, 30) against (15, 50, 28) gives
// 30.
int difference(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// Each pixel the mean of the pixels around it (3 × 3, within the image).
QImage boxMean(const QImage& image) {
    QImage out(image.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // n counts the pixels really inside the image, so a corner divides by 4 and not by 9,
            // which would darken the border. The pixel itself is among them, so n is at least 1.
            int r = 0, g = 0, b = 0, n = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    if (!image.rect().contains(x + dx, y + dy))
                        continue;
                    const QRgb c = image.pixel(x + dx, y + dy);
                    r += qRed(c);
                    g += qGreen(c);
                    b += qBlue(c);
                    ++n;
                }
            out.setPixel(x, y, qRgb(r / n, g / n, b / n));
        }
    return out;
}

} // namespace

int strayPixels(const QImage& shown, const QImage& expected, QPoint at, Options options,
                QImage* marked) {
    const int tolerance = options.tolerance;
    // Only the compared area of `shown`, so that averaging takes in nothing around it.
    QImage seen = shown.copy(QRect(at, expected.size())).convertToFormat(QImage::Format_RGB32);
    QImage wanted = expected.convertToFormat(QImage::Format_RGB32);
    if (options.averaged) {
        seen = boxMean(seen);
        wanted = boxMean(wanted);
    }
    int stray = 0;
    for (int y = 0; y < wanted.height(); ++y)
        for (int x = 0; x < wanted.width(); ++x) {
            const QPoint p = at + QPoint(x, y);
            // Where the area reaches beyond `shown`, copy() has padded with zeros; that is no
            // picture, so it does not count as stray.
            if (!shown.rect().contains(p))
                continue;
            const QRgb pixel = seen.pixel(x, y);
            bool explained = false;
            // Stops at the first match. The search goes one way, from shown to expected: something
            // missing shows up through the background in its place. Unaveraged, a missing line
            // three pixels wide leaves its middle column stray, while one a pixel wide has
            // matching background beside it.
            for (int dy = -1; dy <= 1 && !explained; ++dy)
                for (int dx = -1; dx <= 1 && !explained; ++dx) {
                    const QPoint q(x + dx, y + dy);
                    explained = wanted.rect().contains(q) &&
                                difference(pixel, wanted.pixel(q)) <= tolerance;
                }
            if (!explained) {
                ++stray;
                // `marked` is addressed in the coordinates of `shown`, hence p and not (x, y).
                if (marked && marked->rect().contains(p))
                    marked->setPixel(p, qRgb(255, 0, 255));
            }
        }
    return stray;
}

} // namespace PixelMatch

double PixelMatch::psnr(const QImage& a, const QImage& b) {
    // Two null images have equal sizes, so they need a test of their own; without it the mean
    // would divide by zero.
    if (a.size() != b.size() || a.isNull())
        return 0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const double dr = qRed(p[col]) - qRed(q[col]);
            const double dg = qGreen(p[col]) - qGreen(q[col]);
            const double db = qBlue(p[col]) - qBlue(q[col]);
            sum += dr * dr + dg * dg + db * db;
        }
    }
    // The 3.0 comes first so that the pixel count is multiplied as double and cannot overflow int.
    const double mse = sum / (3.0 * x.width() * x.height());
    if (mse == 0)
        return std::numeric_limits<double>::infinity();
    // With every channel off by 5, mse is 25 and the result about 34.2 dB.
    return 10 * std::log10(255.0 * 255.0 / mse);
}
