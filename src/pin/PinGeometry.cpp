/*
 * Computes zoom factors and window frames for a pin, as functions without state. A frame's size is
 * the image's point size times the zoom, rounded and at least 1 by 1.
 */
#include "pin/PinGeometry.h"

#include <algorithm>
#include <cmath>

namespace PinGeometry {

namespace {
QSize roundedSize(QSizeF size) {
    return QSize(std::max(1, int(std::round(size.width()))),
                 std::max(1, int(std::round(size.height()))));
}
// Keeps the divisions in fittedZoom() from meeting zero when the image is empty.
QSizeF safe(QSizeF points) {
    return QSizeF(std::max(points.width(), 1.0), std::max(points.height(), 1.0));
}
} // namespace

double fittedZoom(QSizeF imagePoints, const QRect& workArea) {
    const QSizeF p = safe(imagePoints);
    // A 2000 x 1000 image on a 1000 x 1000 area gives min(1, 0.3, 0.6) = 0.3.
    return std::min(
        {1.0, 0.6 * workArea.width() / p.width(), 0.6 * workArea.height() / p.height()});
}

QRect openingFrame(QSizeF imagePoints, double zoom, const QRect& workArea,
                   const std::optional<QRectF>& near) {
    const QSize size = roundedSize(safe(imagePoints) * zoom);
    if (near)
        return QRect(QPoint(int(std::round(near->x())), int(std::round(near->y()))), size);
    const QPointF centre = QRectF(workArea).center();
    return QRect(QPoint(int(std::round(centre.x() - size.width() / 2.0)),
                        int(std::round(centre.y() - size.height() / 2.0))),
                 size);
}

double clampZoom(double zoom) {
    return std::clamp(zoom, minZoom, maxZoom);
}

std::optional<double> wheelZoom(double zoom, double delta, bool precise) {
    // One notch changes the zoom by 1/12, about 8 %. The clamp below limits a single event to 25
    // %, which 3 notches or 30 pixels reach.
    const double d = delta / (precise ? 120.0 : 12.0);
    if (d == 0 || !std::isfinite(d))
        return std::nullopt;
    return clampZoom(zoom * (1 + std::clamp(d, -0.25, 0.25)));
}

// A 200 x 100 image at (100, 100) zoomed from 1 to 1.1 becomes 220 x 110 at (90, 95), still
// centred on (200, 150).
QRect zoomedFrame(const QRect& current, QSizeF imagePoints, double zoom) {
    const QSize size = roundedSize(safe(imagePoints) * zoom);
    const QPointF centre = QRectF(current).center();
    return QRect(QPoint(int(std::round(centre.x() - size.width() / 2.0)),
                        int(std::round(centre.y() - size.height() / 2.0))),
                 size);
}

int percent(double zoom) {
    return int(std::round(zoom * 100));
}

} // namespace PinGeometry
