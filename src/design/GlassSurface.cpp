/*
 * Draws the dark glass in layers: shadow, tint, an even rim, then a highlight that fades out by
 * mid-height. Silhouette, fill and rim all take their shape from DS::continuousRoundedRect, so
 * they follow one outline. The shadow constants feed both shadowMargins(), by which a widget
 * reserves room, and paint(), which draws into it, so changing one moves both. Blurred shadows sit
 * in an unlocked static cache, so painting belongs on one thread.
 */
#include "design/GlassSurface.h"

#include "design/DS.h"
#include "design/Shadow.h"
#include "platform/compositor/Compositor.h"

#include <QCache>
#include <QImage>
#include <QPainter>
#include <algorithm>

namespace GlassSurface {

namespace {

constexpr QColor kTint{28, 29, 36, 158}; // opacity 0.62
constexpr qreal kShadowBlur = 22;
constexpr qreal kShadowOffsetY = 14;
constexpr qreal kShadowOpacity = 0.45;

// The blurred silhouette of the surface, cached per size and radius: panels repaint on
// every hover and animation frame.
QImage shadowImage(QSizeF size, qreal radius) {
    static QCache<QString, QImage> cache(16);
    const QString key = QStringLiteral("%1x%2r%3").arg(size.width()).arg(size.height()).arg(radius);
    // The returned copy shares its pixels with the cached image and stays valid if that entry is
    // evicted later.
    if (QImage* hit = cache.object(key))
        return *hit;
    // A size that rounds to zero would give a null image that cannot be painted on, hence the
    // minimum of 1x1.
    QImage silhouette(size.toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    silhouette.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the blur reads the silhouette.
        QPainter p(&silhouette);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(DS::continuousRoundedRect(QRectF(QPointF(0, 0), size), radius), Qt::black);
    }
    const QImage shadow =
        Shadow::blurred(silhouette, kShadowBlur, QColor(0, 0, 0, int(255 * kShadowOpacity)));
    cache.insert(key, new QImage(shadow));
    return shadow;
}

// A stroke of width 1 lying wholly inside `outline`'s rounded rectangle.
QPainterPath innerRim(const QRectF& surface, qreal radius) {
    // The half-unit inset centres the pen inside the edge: a surface from 0 to 100 gives a path
    // from 0.5 to 99.5, whose stroke covers exactly 0 to 100.
    return DS::continuousRoundedRect(surface.adjusted(0.5, 0.5, -0.5, -0.5),
                                     std::max(qreal(0), radius - 0.5));
}

} // namespace

bool translucencyAvailable() {
    // A compositor that starts or stops later goes unnoticed until the program restarts.
    static const bool available = Compositor::isRunning();
    return available;
}

QMargins shadowMargins(bool shadow) {
    if (!shadow)
        return {};
    const int blur = int(kShadowBlur), dy = int(kShadowOffsetY);
    // The downward offset takes room from the top and adds it below.
    return QMargins(blur, std::max(0, blur - dy), blur, blur + dy);
}

void paint(QPainter& painter, const QRectF& surface, qreal radius, bool shadow, bool translucent) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (shadow && translucent) {
        const int pad = Shadow::padding(kShadowBlur);
        painter.drawImage(surface.topLeft() + QPointF(-pad, kShadowOffsetY - pad),
                          shadowImage(surface.size(), radius));
    }
    const QPainterPath outline = DS::continuousRoundedRect(surface, radius);
    if (translucent) {
        // The shadow must not darken the glass from below: clear the surface, then tint it.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillPath(outline, kTint);
        // Back to blending, or the faint rims would replace the tint instead of lying over it.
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
    // At the top edge both strokes of alpha 26, about 0.10 each, add up to about 0.19; from the
    // middle down only the first one shows.
    QLinearGradient highlight(QPointF(0, surface.top()), QPointF(0, surface.center().y()));
    highlight.setColorAt(0, QColor(255, 255, 255, 26));
    highlight.setColorAt(1, QColor(255, 255, 255, 0));
    painter.setPen(QPen(QBrush(highlight), 1));
    painter.drawPath(rim);
    painter.restore();
}

} // namespace GlassSurface
