/*
 * Sizes a new editor window from its image, then limits that size to the screen and centres it
 * there.
 */
#include "annotate/window/AnnotateWindowGeometry.h"

#include <algorithm>
#include <cmath>

namespace AnnotateWindowGeometry {

QSizeF wantedSize(QSize pixels, double scale) {
    const double s = std::isfinite(scale) && scale > 0 ? scale : 1.0;
    return {std::max(wantedMinimum.width(), pixels.width() / s + extraWidth),
            std::max(wantedMinimum.height(), pixels.height() / s + extraHeight)};
}

QRectF frame(QSize pixels, double scale, const QRectF& visible) {
    const QSizeF wanted = wantedSize(pixels, scale);
    // The screen share wins over the minimum: with 1000 points visible across, a wanted 1140
    // becomes 920.
    const QSizeF size(std::min(wanted.width(), visible.width() * maxWidthShare),
                      std::min(wanted.height(), visible.height() * maxHeightShare));
    QRectF r(QPointF(), size);
    r.moveCenter(visible.center());
    return r;
}

} // namespace AnnotateWindowGeometry
