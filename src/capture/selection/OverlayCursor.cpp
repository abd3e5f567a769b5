/*
 * Draws the window-picking cursor from a symbol glyph on first use and returns that same cursor on
 * later calls.
 */
#include "capture/selection/OverlayCursor.h"

#include "design/Symbols.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

namespace OverlayCursor {

const QCursor& camera() {
    static const QCursor cursor = [] {
        if (!Symbols::codepoint(QStringLiteral("camera.fill")))
            return QCursor(Qt::CrossCursor);
        // Read once, so the cursor keeps the pixel ratio of the first call.
        const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
        QPixmap image(QSize(30, 24) * dpr);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(0, 0, 30, 24);
        // A dark halo under a white glyph, so the camera reads on light and dark windows.
        for (const QPointF offset :
             {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1), QPointF(0, 1.5)})
            Symbols::paint(p, QStringLiteral("camera.fill"), box.translated(offset), 22,
                           QColor::fromRgbF(0, 0, 0, 0.6f * 0.45f));
        Symbols::paint(p, QStringLiteral("camera.fill"), box, 22, QColor::fromRgbF(1, 1, 1, 0.95f));
        // The painter must let go of the pixmap before the cursor takes it. The hot spot (15, 12)
        // is the middle of the 30 × 24 box.
        p.end();
        return QCursor(image, 15, 12);
    }();
    return cursor;
}

} // namespace OverlayCursor
