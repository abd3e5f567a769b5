#pragma once

#include "core/ScreenImage.h"

// The synthetic pictures of the render self-check.
namespace RenderTestImages {

// A `width` × `height` point picture at `scale`: a pale diagonal gradient, a 20-point grid,
// eight rows of small text that name the top-left origin (rows 4 to 7 start 500 points
// lower) and "TOP OF IMAGE" near the top edge.
ScreenImage synthetic(int width, int height, double scale);

// 600 × 400 points at scale 2: a blue box on a light grey surround with margins of 20
// (left), 30 (top), 140 (right) and 90 (bottom) points.
ScreenImage unevenMargins();

} // namespace RenderTestImages
