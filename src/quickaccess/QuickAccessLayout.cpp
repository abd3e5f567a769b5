/*
 * Turns an image size, a size factor and a work area into card sizes and panel frames. The
 * functions keep no state and feed one another: sizeFactor gives the s for cardSize, panelSize
 * pads the card, place stacks the panels and offscreenStart shifts a placed frame sideways.
 */
#include "quickaccess/QuickAccessLayout.h"

#include <algorithm>
#include <cmath>

namespace QuickAccessLayout {

double sizeFactor(double stored) {
    // NaN would pass through std::max unchanged. Infinity also becomes 0 here, so it ends at 0.7,
    // not 1.5.
    if (!std::isfinite(stored))
        stored = 0;
    return stored >= 1.5 ? 1.5 : std::max(stored, 0.7);
}

QSize cardSize(QSizeF imagePoints, double s) {
    const double w = std::max(imagePoints.width(), 1.0);
    const double h = std::max(imagePoints.height(), 1.0);
    const double aspect = w / h;
    const double fullWidthHeight = 220 * s / aspect;
    // At s = 1, a 1600x900 image is 123.75 high at full width and gives 220x124. A 100x400 image
    // would be 880 high, so its width becomes 37.5 and is then raised to 150, giving 150x150.
    double width = fullWidthHeight > 150 * s ? aspect * 150 * s : 220 * s;
    if (width <= 150 * s)
        width = 150 * s;
    double height = std::min(150 * s, fullWidthHeight);
    if (height <= 84 * s)
        height = 84 * s;
    height = std::min(height, 150 * s);
    return QSize(int(std::round(width)), int(std::round(height)));
}

QSize panelSize(QSize card) {
    return card + QSize(2 * padding, 2 * padding);
}

QList<Slot> place(const QList<QSize>& panels, const QRect& workArea, OverlaySide side) {
    QList<Slot> slots;
    // The bottom edge of the next panel (exclusive, as x + width).
    int bottom = workArea.y() + workArea.height() - margin;
    for (const QSize& size : panels) {
        const int x = side == OverlaySide::right
                          ? workArea.x() + workArea.width() - margin - size.width()
                          : workArea.x() + margin;
        const QRect frame(x, bottom - size.height(), size.width(), size.height());
        // From here bottom is the next panel's lower edge, so the visibility test below includes
        // the spacing.
        bottom = frame.y() - spacing;
        slots.append(Slot{frame, bottom >= workArea.y()});
    }
    return slots;
}

QRect offscreenStart(const QRect& target, const QRect& workArea, OverlaySide side) {
    const int x = side == OverlaySide::right ? workArea.x() + workArea.width()
                                             : workArea.x() - target.width();
    return QRect(QPoint(x, target.y()), target.size());
}

} // namespace QuickAccessLayout
