/*
 * Paints a background and, for a plain image, the whole composition. Geometry comes from
 * BackgroundLayout and margin detection from MarginBalance. render() lays the image out in points,
 * sizes a pixel canvas from that, then draws the fill, the frame and the image on top of each
 * other; it hands the input back when no canvas can be made.
 */
#include "background/BackgroundRenderer.h"

#include "background/BackgroundFill.h"
#include "background/FrameShadow.h"
#include "background/WallpaperCache.h"
#include "util/BoundedImage.h"

#include <cmath>

namespace BackgroundRenderer {
namespace {

// The frame in the inset colour, the first time with its shadow.
void drawFrame(QPainter& painter, const BackgroundLayout& layout, const BackgroundStyle& style) {
    const QPainterPath frame = layout.framePath();
    const double shadow = style.drawnShadow();
    if (shadow > 0) {
        // Offset and blur are device pixels: the same on screen and at any export scale.
        const FrameShadow cast{QPointF(0, 14 * shadow), 48 * shadow,
                               QColor::fromRgbF(0, 0, 0, float(shadow * 0.5))};
        cast.paint(painter, layout.frameRect, layout.cornerRadius);
    }
    // Filled after the shadow, which leaves out most of the area under the frame; the opposite
    // order would put shadow over the frame's edges.
    painter.fillPath(frame, layout.insetColor);
}

} // namespace

std::optional<QColor> edgeColor(const ScreenImage& image) {
    return MarginBalance::edgeColor(image);
}

std::optional<MarginBalance::Result> balance(const ScreenImage& image) {
    return MarginBalance::balance(image);
}

BackgroundLayout layout(const QRectF& contentBounds, const ScreenImage* image,
                        const BackgroundStyle& style) {
    return BackgroundLayout::make(contentBounds, image, style);
}

void drawBackground(QPainter& painter, const BackgroundLayout& layout, const BackgroundStyle& style,
                    const BackgroundPictures& pictures) {
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    BackgroundFill::drawFill(painter, style.fill, QRectF(QPointF(0, 0), layout.canvasSize),
                             pictures);
    if (style.clipContent)
        drawFrame(painter, layout, style);
    painter.restore();
}

ScreenImage render(const ScreenImage& image, const BackgroundStyle& style,
                   const BackgroundPictures& pictures) {
    if (image.isNull())
        return image;
    // Pixels per point. A zero, negative or non-finite scale counts as 1, which keeps the
    // divisions below valid.
    const double k = std::isfinite(image.scale) && image.scale > 0 ? image.scale : 1;
    const QSizeF points(image.image.width() / k, image.image.height() / k);
    const BackgroundLayout frame = layout(QRectF(QPointF(0, 0), points), &image, style);
    // Points back to pixels: a canvas 528 points wide at scale 2 becomes 1056 pixels.
    const QSize pixels(int(std::round(frame.canvasSize.width() * k)),
                       int(std::round(frame.canvasSize.height() * k)));
    if (pixels.isEmpty() || pixels.width() > BoundedImage::maxSide ||
        pixels.height() > BoundedImage::maxSide ||
        qint64(pixels.width()) * pixels.height() > BoundedImage::maxPixels)
        return image;
    QImage canvas(pixels, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return image;
    canvas.fill(Qt::transparent);

    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.scale(k, k);
    drawBackground(painter, frame, style, pictures);
    if (style.clipContent)
        painter.setClipPath(frame.framePath());
    painter.translate(frame.contentOffset());
    // Set after the translation because sourceRect is in the content's own points. Intersecting
    // keeps the rounded frame clip, so trimmed margins and corners both stay hidden.
    painter.setClipRect(frame.sourceRect, Qt::IntersectClip);
    painter.drawImage(QRectF(QPointF(0, 0), points), image.image);
    painter.end();
    return ScreenImage{canvas, image.scale};
}

QFuture<void> refreshWallpaper(QScreen* screen, WallpaperCache& wallpaper) {
    return wallpaper.refresh(screen);
}

} // namespace BackgroundRenderer
