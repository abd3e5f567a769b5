#pragma once

#include "background/BackgroundStyle.h"
#include "util/ScreenImage.h"

// Places an image on a background style's canvas.
//
// INTERIM: this first form draws the padding, inset, aspect, fill and rounded corners only
// (centred, white inset, no shadow, no auto-balance). The background renderer proper (layout,
// balance, shadow, wallpaper) replaces it behind the same call.
namespace BackgroundRenderer {

// The image on the style's canvas, at the image's scale; the image itself when the canvas
// cannot be made.
ScreenImage render(const ScreenImage& image, const BackgroundStyle& style);

} // namespace BackgroundRenderer
