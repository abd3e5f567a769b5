#include "background/BackgroundLayout.h"

#include "background/MarginBalance.h"

#include <algorithm>
#include <cmath>

namespace {

// Frame origin along one axis: 0 touches the leading padding, 2 the trailing one, anything
// else centres.
double place(qint64 cell, double canvas, double frame, double padding) {
    if (cell == 0)
        return padding;
    if (cell == 2)
        return canvas - padding - frame;
    return (canvas - frame) / 2;
}

} // namespace

BackgroundLayout BackgroundLayout::make(const QRectF& contentBounds, const ScreenImage* image,
                                        const BackgroundStyle& style) {
    BackgroundLayout layout;
    layout.insetColor = Qt::white;
    QRectF content = contentBounds;
    double inset = style.drawnInset();
    if (image && !image->isNull()) {
        if (const auto edge = MarginBalance::edgeColor(*image))
            layout.insetColor = *edge;
        if (style.autoBalance) {
            if (const auto balanced = MarginBalance::balance(*image)) {
                content = content.intersected(balanced->content);
                inset = std::max(inset, balanced->margin);
                layout.insetColor = balanced->color;
            }
        }
    }

    const double padding = style.drawnPadding();
    const double fw = content.width() + 2 * inset, fh = content.height() + 2 * inset;
    double w = fw + 2 * padding, h = fh + 2 * padding;
    if (const auto ratio = BackgroundAspects::ratio(style.aspect)) {
        // The canvas only grows; the frame keeps its size.
        if (w / h < *ratio)
            w = *ratio * h;
        else
            h = w / *ratio;
    }
    w = std::round(w); // halves away from zero
    h = std::round(h);

    layout.canvasSize = QSizeF(w, h);
    layout.frameRect = QRectF(place(style.alignment.column, w, fw, padding),
                              place(style.alignment.row, h, fh, padding), fw, fh);
    layout.contentRect = layout.frameRect.adjusted(inset, inset, -inset, -inset);
    layout.sourceRect = content;
    // A stored radius is drawn as it is, but never past half the frame's shorter side.
    const double radius = std::isfinite(style.cornerRadius) ? std::max(style.cornerRadius, 0.0) : 0;
    layout.cornerRadius = std::min({radius, fw / 2, fh / 2});
    return layout;
}

QPainterPath BackgroundLayout::framePath() const {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(frameRect, cornerRadius, cornerRadius);
    return path;
}
