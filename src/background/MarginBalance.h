#pragma once

#include "core/ScreenImage.h"

#include <QColor>
#include <QRectF>
#include <optional>

// Finds a capture's content on a uniform surround, so that a background can trim the
// surround and even out the margins (auto-balance).
namespace MarginBalance {

// The colour around the content, with its uneven margins.
struct Result {
    QRectF content; // points, whole numbers
    double margin;  // the mean of the four margins, limited to 8…64
    QColor color;   // the surround: the edge colour
};

// The mean sRGB colour of the four pixels one pixel inside the corners, opaque; none when
// the image is narrower or shorter than 2 pixels.
std::optional<QColor> edgeColor(const ScreenImage& image);

// The box of the pixels that differ from the edge colour by more than 18 in some channel,
// sampled on a grid of about 600 samples along the shorter side. None when nothing differs
// or the box is a single sample wide or tall.
std::optional<Result> balance(const ScreenImage& image);

} // namespace MarginBalance
