#pragma once

#include "background/BackgroundPictures.h"
#include "background/BackgroundPresets.h"
#include "background/BackgroundStyle.h"

#include <QImage>
#include <QPainter>
#include <QRectF>

// Paints what covers a background's canvas. The painter's user space is points, y downward.
namespace BackgroundFill {

// A linear gradient through the stops (those that parse, evenly spaced) along the angle in
// degrees, measured in the y-down space, spanning the rectangle's full extent along that
// direction: 90° runs from the top edge to the bottom edge, 135° from the top-right corner
// to the bottom-left one. The end colours extend beyond both ends. Nothing without stops.
void drawGradient(QPainter& painter, const BackgroundPresets::Gradient& gradient,
                  const QRectF& rect);

// The picture scaled to cover the rectangle, centred, its overflow clipped.
void drawAspectFill(QPainter& painter, const QImage& picture, const QRectF& rect);

// The fill over the rectangle: a preset (index clamped to the table), a colour (white when
// the text does not parse), a picture file or the cached wallpaper (the "Sunset" and "Ocean"
// gradients while they are not there), or transparent pixels. Pictures come from `pictures`.
void drawFill(QPainter& painter, const BackgroundStyle::Fill& fill, const QRectF& rect,
              const BackgroundPictures& pictures);

} // namespace BackgroundFill
