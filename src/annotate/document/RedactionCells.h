#pragma once

#include "core/ScreenImage.h"

#include <QImage>
#include <QRectF>

// Pixelation that keeps nothing of what it covers. Ordinary pixelation averages each cell,
// and over printed text those averages still follow the characters: with a known font and
// grid, digits and keys can be guessed back. These cells all take one colour, the
// rectangle's edge (the background round the text) tinted towards the text's ink, with the
// usual grain: they look like pixelation and carry no detail.
namespace RedactionCells {

// The cells for a rectangle in points of `base`, as a bitmap of the rectangle's size in the
// base's pixels, on the same grid as the document's pixelation. Null for an empty rectangle
// or base.
QImage make(const ScreenImage& base, const QRectF& points);

} // namespace RedactionCells
