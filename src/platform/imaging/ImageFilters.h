#pragma once

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QSize>

// Fast filters over 32-bit bitmaps, for blur and pixelate marks and drop shadows. Every
// function takes any QImage, works on Format_ARGB32_Premultiplied and returns that format;
// the same input always gives the same pixels. Safe on any thread.
namespace ImageFilters {

enum class Edges {
    repeat,      // pixels beyond the edges repeat the edge pixels (a blur keeps its borders)
    transparent, // pixels beyond the edges are transparent (shadows fade out)
};

// A Gaussian blur with the given standard deviation in pixels; the image itself when sigma
// is not above 0.
QImage gaussianBlur(const QImage& image, double sigma, Edges edges);

// The mean colour of every cell of a grid of `cell` × `cell` pixel squares that has a cell
// corner at `anchor`, one pixel per cell. Cells that reach past the image see its edge
// pixels repeated. Cell (0, 0) of the result is the cell that holds the image's top-left
// pixel.
QImage cellMeans(const QImage& image, int cell, QPoint anchor);

// The inverse of cellMeans: each pixel of `cells` becomes a `cell`-sized square of the same
// grid, cut to `size`.
QImage enlargeCells(const QImage& cells, int cell, QPoint anchor, QSize size);

// Directional blur: each pixel becomes the mean of the pixels on a line through it, `radius`
// pixels to either side, at `angle` radians in the image's own coordinates (0 points right,
// a quarter turn points down). Pixels beyond the edges repeat the edge pixels. The image
// itself when the line is shorter than one pixel to either side. Cost does not grow with
// the radius.
QImage lineBlur(const QImage& image, double radius, double angle);

// Zoom blur: the mean of copies of the image scaled up about `center` (pixels), the largest
// so much that the image's corner farthest from the centre moves `amount` pixels outward;
// the centre stays sharp and the picture smears along the rays from it. At most 16 copies,
// one per pixel and a half of `amount`. The image itself when `amount` is under half a pixel.
QImage zoomBlur(const QImage& image, QPointF center, double amount);

// The same two blurs written into `into`, whose pixels are reused when it already has the
// image's size and format and nothing else holds them (otherwise it is made anew): a caller
// that blurs frame after frame then maps no new memory for each. `into` is not `image`.
void lineBlur(const QImage& image, double radius, double angle, QImage& into);
void zoomBlur(const QImage& image, QPointF center, double amount, QImage& into);

// The image turned a quarter turn, pixel for pixel (no interpolation): clockwise moves the
// top edge to the right, counter-clockwise to the left. A w × h image becomes h × w.
QImage quarterTurn(const QImage& image, bool clockwise);

} // namespace ImageFilters
