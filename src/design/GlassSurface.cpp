#include "design/GlassSurface.h"

#include "design/DS.h"
#include "platform/compositor/Compositor.h"

#include <QCache>
#include <QImage>
#include <QPainter>
#include <QPainterPathStroker>
#include <algorithm>
#include <vector>

namespace GlassSurface {

namespace {

constexpr QColor kTint{28, 29, 36, 158}; // opacity 0.62
constexpr qreal kShadowBlur = 22;
constexpr qreal kShadowOffsetY = 14;
constexpr qreal kShadowOpacity = 0.45;

// One pass of a running-sum box blur over rows (or columns) of an 8-bit alpha image.
void boxBlur(uchar* data, int width, int height, qsizetype stride, int radius, bool rows) {
    const int count = rows ? height : width;
    const int length = rows ? width : height;
    const qsizetype step = rows ? 1 : stride;
    std::vector<uchar> line(length);
    const int window = 2 * radius + 1;
    for (int i = 0; i < count; ++i) {
        uchar* p = rows ? data + i * stride : data + i;
        for (int k = 0; k < length; ++k)
            line[k] = p[k * step];
        int sum = 0;
        for (int k = -radius; k <= radius; ++k)
            sum += line[std::clamp(k, 0, length - 1)];
        for (int k = 0; k < length; ++k) {
            p[k * step] = uchar(sum / window);
            sum += line[std::min(k + radius + 1, length - 1)];
            sum -= line[std::max(k - radius, 0)];
        }
    }
}

// The blurred silhouette of the surface, padded by the blur on every side. Three box passes
// in each direction approximate a Gaussian whose spread matches a 22-point shadow radius.
QImage shadowMask(QSizeF size, qreal radius) {
    static QCache<QString, QImage> cache(16);
    const QString key = QStringLiteral("%1x%2r%3").arg(size.width()).arg(size.height()).arg(radius);
    if (QImage* hit = cache.object(key))
        return *hit;
    const int pad = int(kShadowBlur);
    QImage mask(int(std::ceil(size.width())) + 2 * pad, int(std::ceil(size.height())) + 2 * pad,
                QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(DS::continuousRoundedRect(QRectF(QPointF(pad, pad), size), radius),
                   QColor(0, 0, 0, int(255 * kShadowOpacity)));
    }
    const int boxRadius = int(kShadowBlur / 4);
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(mask.bits(), mask.width(), mask.height(), mask.bytesPerLine(), boxRadius, true);
        boxBlur(mask.bits(), mask.width(), mask.height(), mask.bytesPerLine(), boxRadius, false);
    }
    cache.insert(key, new QImage(mask));
    return mask;
}

// A stroke of width 1 lying wholly inside `outline`'s rounded rectangle.
QPainterPath innerRim(const QRectF& surface, qreal radius) {
    return DS::continuousRoundedRect(surface.adjusted(0.5, 0.5, -0.5, -0.5),
                                     std::max(qreal(0), radius - 0.5));
}

} // namespace

bool translucencyAvailable() {
    static const bool available = Compositor::isRunning();
    return available;
}

QMargins shadowMargins(bool shadow) {
    if (!shadow)
        return {};
    const int blur = int(kShadowBlur), dy = int(kShadowOffsetY);
    return QMargins(blur, std::max(0, blur - dy), blur, blur + dy);
}

void paint(QPainter& painter, const QRectF& surface, qreal radius, bool shadow, bool translucent) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (shadow && translucent) {
        const QImage mask = shadowMask(surface.size(), radius);
        painter.drawImage(surface.topLeft() + QPointF(-kShadowBlur, -kShadowBlur + kShadowOffsetY),
                          mask);
    }
    const QPainterPath outline = DS::continuousRoundedRect(surface, radius);
    if (translucent) {
        // The shadow must not darken the glass from below: clear the surface, then tint it.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillPath(outline, kTint);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else {
        QColor opaque = kTint;
        opaque.setAlpha(255);
        painter.fillPath(outline, opaque);
    }
    const QPainterPath rim = innerRim(surface, radius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 26), 1));
    painter.drawPath(rim);
    QLinearGradient highlight(QPointF(0, surface.top()), QPointF(0, surface.center().y()));
    highlight.setColorAt(0, QColor(255, 255, 255, 26));
    highlight.setColorAt(1, QColor(255, 255, 255, 0));
    painter.setPen(QPen(QBrush(highlight), 1));
    painter.drawPath(rim);
    painter.restore();
}

} // namespace GlassSurface
