#pragma once

#include "background/BackgroundLayout.h"
#include "background/BackgroundPictures.h"
#include "background/BackgroundStyle.h"
#include "background/MarginBalance.h"
#include "core/ScreenImage.h"

#include <QFuture>
#include <QPainter>
#include <optional>

class QScreen;

// Turns a background style and an image into geometry and pixels. Every drawing function
// paints into a painter whose user space is points with the origin at the canvas's top-left
// corner and y downward; shadows are measured in the painter's device pixels.
//
// A caller that composes its own content does: layout(), drawBackground(), then (with
// clipContent) a clip to layout.framePath(), then its content translated by
// layout.contentOffset() and clipped to sourceRect. render() is that sequence for a plain
// image.
namespace BackgroundRenderer {

// The corner colour of an image (MarginBalance::edgeColor).
std::optional<QColor> edgeColor(const ScreenImage& image);
// The content box and margin of an image on a uniform surround (MarginBalance::balance).
std::optional<MarginBalance::Result> balance(const ScreenImage& image);

// Canvas, frame and content of `contentBounds` on `style`; `image` (may be null) gives the
// inset colour and the margins that auto-balance trims.
BackgroundLayout layout(const QRectF& contentBounds, const ScreenImage* image,
                        const BackgroundStyle& style);

// Everything but the content: the fill over the canvas and, with clipContent, the frame in
// the inset colour with its shadow.
void drawBackground(QPainter& painter, const BackgroundLayout& layout, const BackgroundStyle& style,
                    const BackgroundPictures& pictures);

// The image on the style's background, at the image's scale; the image itself when the
// canvas would be too large or cannot be made.
ScreenImage render(const ScreenImage& image, const BackgroundStyle& style,
                   const BackgroundPictures& pictures);

// Loads the desktop picture of `screen` into the cache that wallpaper fills draw (none: does
// nothing). Finishes on the GUI thread; callers redraw afterwards.
QFuture<void> refreshWallpaper(QScreen* screen, WallpaperCache& wallpaper);

} // namespace BackgroundRenderer
