#include "annotate/canvas/AnnotateCanvasMapping.h"

#include "annotate/document/AnnotateDocument.h"
#include "background/BackgroundLayout.h"

#include <algorithm>
#include <cmath>

AnnotateCanvasMapping AnnotateCanvasMapping::make(const AnnotateDocument& doc,
                                                  const QRectF& bounds) {
    // With a background the page is the whole canvas, and document points move onto it by
    // the layout's content offset.
    if (const auto layout = doc.composition())
        return fit(layout->canvasSize, layout->contentOffset(), bounds);
    // Negating the content's corner puts it at display point 0,0, so content starting at -40,0
    // gets the offset 40,0.
    const QRectF content = doc.contentBounds();
    return fit(content.size(), -content.topLeft(), bounds);
}

AnnotateCanvasMapping AnnotateCanvasMapping::fit(const QSizeF& size, QPointF offset,
                                                 const QRectF& bounds) {
    AnnotateCanvasMapping m;
    m.offset_ = offset;
    const QRectF available = bounds.adjusted(margin, margin, -margin, -margin);
    const bool finite = std::isfinite(size.width()) && std::isfinite(size.height());
    if (finite && size.width() > 0 && size.height() > 0 && available.width() > 0 &&
        available.height() > 0) {
        const double s =
            std::min({available.width() / size.width(), available.height() / size.height(), 1.0});
        const QSizeF fitted = size * s;
        const QPointF origin(bounds.x() + (bounds.width() - fitted.width()) / 2,
                             bounds.y() + (bounds.height() - fitted.height()) / 2);
        const double left = std::floor(origin.x()), top = std::floor(origin.y());
        const double right = std::ceil(origin.x() + fitted.width());
        const double bottom = std::ceil(origin.y() + fitted.height());
        m.fitRect_ = QRectF(QPointF(left, top), QPointF(right, bottom));
    }
    // Taken from the rounded page, not from s: a width of 101 in 300-wide bounds, with height to
    // spare, gives edges 99 and 201, so the scale is 102/101. A width with no room for it gives 0.
    m.viewScale_ = size.width() > 0 && finite ? m.fitRect_.width() / size.width() : 1;
    return m;
}

QPointF AnnotateCanvasMapping::toView(QPointF p) const {
    return fitRect_.topLeft() + (p + offset_) * viewScale_;
}

QPointF AnnotateCanvasMapping::toDoc(QPointF v) const {
    // Divides by the scale, so usable() must hold.
    return (v - fitRect_.topLeft()) / viewScale_ - offset_;
}

QRectF AnnotateCanvasMapping::toView(const QRectF& r) const {
    const QPointF a = toView(r.topLeft()), b = toView(r.bottomRight());
    return QRectF(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                  QPointF(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}
