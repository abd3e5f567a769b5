#include "background/BackgroundRenderer.h"

#include "background/BackgroundImageCache.h"
#include "background/BackgroundPresets.h"
#include "util/BoundedImage.h"
#include "util/ColorHelpers.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

// INTERIM implementation, to be replaced by the background renderer proper.
namespace BackgroundRenderer {
namespace {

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
    const double half = (rect.width() * std::abs(v.x()) + rect.height() * std::abs(v.y())) / 2;
    QLinearGradient fill(rect.center() - half * v, rect.center() + half * v);
    for (qsizetype i = 0; i < colors.size(); ++i)
        fill.setColorAt(colors.size() == 1 ? 0 : double(i) / (colors.size() - 1), colors[i]);
    painter.fillRect(rect, fill);
}

void drawFill(QPainter& painter, const BackgroundStyle::Fill& fill, const QRectF& rect) {
    using Kind = BackgroundStyle::Fill::Kind;
    switch (fill.kind) {
    case Kind::preset:
        drawGradient(painter, BackgroundPresets::forIndex(fill.index), rect);
        break;
    case Kind::color:
        painter.fillRect(rect, ColorHelpers::fromHex(fill.text).value_or(QColor(Qt::white)));
        break;
    case Kind::image:
        if (const auto picture = BackgroundImageCache::shared().image(fill.text)) {
            const QSizeF covered =
                QSizeF(picture->size()).scaled(rect.size(), Qt::KeepAspectRatioByExpanding);
            QRectF target(QPointF(0, 0), covered);
            target.moveCenter(rect.center());
            painter.save();
            painter.setClipRect(rect);
            painter.drawImage(target, *picture);
            painter.restore();
        } else {
            BackgroundPresets::Gradient sunset =
                BackgroundPresets::all()[BackgroundPresets::sunset];
            sunset.angle = 135;
            drawGradient(painter, sunset, rect);
        }
        break;
    case Kind::wallpaper: {
        BackgroundPresets::Gradient ocean = BackgroundPresets::all()[BackgroundPresets::ocean];
        ocean.angle = 135;
        drawGradient(painter, ocean, rect);
        break;
    }
    case Kind::transparent:
        break;
    }
}

} // namespace

ScreenImage render(const ScreenImage& image, const BackgroundStyle& style) {
    const double k = image.scale > 0 ? image.scale : 1;
    const QSizeF content = image.pointSize();
    const double inset = style.drawnInset(), padding = style.drawnPadding();
    const QSizeF frame(content.width() + 2 * inset, content.height() + 2 * inset);
    double w = frame.width() + 2 * padding, h = frame.height() + 2 * padding;
    if (const auto ratio = BackgroundAspects::ratio(style.aspect)) {
        if (w / h < *ratio)
            w = *ratio * h;
        else
            h = w / *ratio;
    }
    w = std::round(w);
    h = std::round(h);
    const QSize pixels(int(std::round(w * k)), int(std::round(h * k)));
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
    drawFill(painter, style.fill, QRectF(0, 0, w, h));

    const QRectF frameRect(QPointF((w - frame.width()) / 2, (h - frame.height()) / 2), frame);
    const QRectF contentRect = frameRect.adjusted(inset, inset, -inset, -inset);
    if (style.clipContent) {
        const double radius =
            std::min({style.drawnCornerRadius(), frame.width() / 2, frame.height() / 2});
        QPainterPath framePath;
        framePath.addRoundedRect(frameRect, radius, radius);
        painter.fillPath(framePath, Qt::white);
        painter.setClipPath(framePath);
    }
    painter.drawImage(contentRect, image.image);
    painter.end();
    return ScreenImage{canvas, image.scale};
}

} // namespace BackgroundRenderer
