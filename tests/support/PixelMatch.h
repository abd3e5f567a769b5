#pragma once

#include <QImage>
#include <QRect>

// Compares what a window shows with the image it should show there.
namespace PixelMatch {

// How two pictures are compared.
struct Options {
    int tolerance = 40; // levels per channel
    // Compare the means of 3 × 3 pixels: for a picture drawn at another scale than the
    // expected one, whose thin edges and glyphs are antialiased differently.
    bool averaged = false;
};

// The pixels of `shown` inside the rectangle of `expected`'s size at `at` that match no pixel
// of `expected` within one pixel: what antialiasing and scaling cannot explain (a stray copy,
// a missing mark, a clipped edge). Each is painted magenta into `marked` when given.
int strayPixels(const QImage& shown, const QImage& expected, QPoint at, Options options = {},
                QImage* marked = nullptr);

// The peak signal-to-noise ratio of two pictures of one size over their RGB channels, in dB;
// infinity for equal pictures, 0 for pictures of different sizes.
double psnr(const QImage& a, const QImage& b);

} // namespace PixelMatch
