/*
 * Paints one background fill by turning its kind into a gradient, a flat colour, a scaled picture
 * or cleared pixels. Pictures come from the caches, and when one has none to give, a preset
 * gradient is painted in its place, so a draw need not wait on the GUI thread. The helpers that
 * change the painter's state restore it before they return.
 */
#include "background/BackgroundFill.h"

#include "background/BackgroundImageCache.h"
#include "background/WallpaperCache.h"
#include "util/ColorHelpers.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QThread>
#include <cmath>
#include <numbers>

namespace BackgroundFill {
namespace {

// Works on a copy of the preset, so turning its angle to 135 leaves the table as it was. The index
// is not clamped here and must be a valid one.
void drawFallback(QPainter& painter, int preset, const QRectF& rect) {
    BackgroundPresets::Gradient gradient = BackgroundPresets::all()[preset];
    gradient.angle = 135;
    drawGradient(painter, gradient, rect);
}

// A stored style may name any file: on the GUI thread the picture loads in the background
// and the fallback shows until it is there; exports on workers load it at once.
std::optional<QImage> picture(BackgroundImageCache& cache, const QString& path) {
    // With no application object there is no GUI thread to compare with, and the request takes the
    // non-blocking path too.
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread())
        return cache.imageNow(path);
    return cache.image(path);
}

} // namespace

void drawGradient(QPainter& painter, const BackgroundPresets::Gradient& gradient,
                  const QRectF& rect) {
    QList<QColor> colors;
    for (const QString& stop : gradient.stops)
        if (const auto c = ColorHelpers::fromHex(stop))
            colors.append(*c);
    if (colors.isEmpty())
        return;
    const double theta = gradient.angle * std::numbers::pi / 180;
    const QPointF v(std::cos(theta), std::sin(theta));
    // Half the rectangle's extent along v. For 200 × 100, an angle of 90 gives 50, which puts the
    // ends on the top and bottom edges; 135 gives about 106, which reaches the corners.
    const double half = (rect.width() * std::abs(v.x()) + rect.height() * std::abs(v.y())) / 2;
    QLinearGradient fill(rect.center() - half * v, rect.center() + half * v);
    fill.setSpread(QGradient::PadSpread);
    // Three colours land at 0, 0.5 and 1. A single one is put at 0, as the division would be 0 /
    // 0.
    for (qsizetype i = 0; i < colors.size(); ++i)
        fill.setColorAt(colors.size() == 1 ? 0 : double(i) / double(colors.size() - 1), colors[i]);
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.fillRect(rect, fill);
    painter.restore();
}

void drawAspectFill(QPainter& painter, const QImage& image, const QRectF& rect) {
    if (image.isNull() || rect.isEmpty())
        return;
    // The larger ratio covers both sides. A 400 × 200 picture in a 100 × 100 rectangle gets
    // max(0.25, 0.5) = 0.5, so it is drawn 200 × 100 and loses 50 at the left and right to the
    // clip.
    const double f = std::max(rect.width() / image.width(), rect.height() / image.height());
    QRectF target(0, 0, image.width() * f, image.height() * f);
    target.moveCenter(rect.center());
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    painter.restore();
}

void drawFill(QPainter& painter, const BackgroundStyle::Fill& fill, const QRectF& rect,
              const BackgroundPictures& pictures) {
    using Kind = BackgroundStyle::Fill::Kind;
    switch (fill.kind) {
    case Kind::preset:
        drawGradient(painter, BackgroundPresets::forIndex(fill.index), rect);
        return;
    case Kind::color:
        painter.fillRect(rect, ColorHelpers::fromHex(fill.text).value_or(QColor(Qt::white)));
        return;
    case Kind::image:
        if (const auto image = picture(pictures.images, fill.text))
            drawAspectFill(painter, *image, rect);
        else
            drawFallback(painter, BackgroundPresets::sunset, rect);
        return;
    case Kind::wallpaper:
        if (const auto image = pictures.wallpaper.picture())
            drawAspectFill(painter, *image, rect);
        else
            drawFallback(painter, BackgroundPresets::ocean, rect);
        return;
    case Kind::transparent: {
        painter.save();
        // Painting a transparent colour in the default mode would leave the pixels as they are;
        // Clear erases them.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillRect(rect, Qt::transparent);
        painter.restore();
        return;
    }
    }
}

} // namespace BackgroundFill
