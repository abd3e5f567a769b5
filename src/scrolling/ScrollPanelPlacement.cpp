#include "scrolling/ScrollPanelPlacement.h"

#include <algorithm>

namespace ScrollPanelPlacement {

namespace {
// The panel's top level with the area's top, kept 8 points inside the visible frame's
// bottom, then its top (the top wins on a screen too short for both). A frame lower than
// the panel plus both margins gets a shorter panel: its preview shrinks, its buttons stay.
QRectF beside(double x, double top, const QRectF& v) {
    const double height = std::min(kHeight, v.height() - 2 * kMargin);
    double y = top;
    if (y + height > v.bottom() - kMargin)
        y = v.bottom() - kMargin - height;
    y = std::max(y, v.top() + kMargin);
    return QRectF(x, y, kWidth, height);
}
} // namespace

Placement place(const QRectF& area, const QList<QRectF>& screens, int areaScreen) {
    if (areaScreen < 0 || areaScreen >= screens.size())
        return {Kind::slimBar, QRectF(), area, areaScreen};
    const QRectF v = screens[areaScreen];
    const bool tallEnough = v.height() - 2 * kMargin >= kMinHeight;
    if (tallEnough) {
        const double right = area.right() + kGap;
        if (right + kWidth <= v.right())
            return {Kind::right, beside(right, area.top(), v), area, areaScreen};
        const double left = area.left() - kWidth - kGap;
        if (left >= v.left())
            return {Kind::left, beside(left, area.top(), v), area, areaScreen};
    }
    for (int i = 0; i < screens.size(); ++i) {
        const QRectF other = screens[i];
        if (i == areaScreen || other.height() - 2 * kMargin < kMinHeight ||
            other.width() < kWidth + 2 * kGap)
            continue;
        // Near the edge that faces the area's screen, level with the area where it can be.
        const double x = other.center().x() < v.center().x() ? other.right() - kGap - kWidth
                                                             : other.left() + kGap;
        return {Kind::otherScreen, beside(x, area.top(), other), area, i};
    }
    // A bar along whichever of the top and bottom edges lies farther from the area.
    const QRectF clipped = area.intersected(v);
    const bool atBottom = v.bottom() - clipped.bottom() >= clipped.top() - v.top();
    const QRectF bar(v.left(), atBottom ? v.bottom() - kBarHeight : v.top(), v.width(), kBarHeight);
    QRectF trimmed = clipped;
    if (atBottom)
        trimmed.setBottom(std::min(trimmed.bottom(), bar.top() - kMargin));
    else
        trimmed.setTop(std::max(trimmed.top(), bar.bottom() + kMargin));
    return {Kind::slimBar, bar, trimmed, areaScreen};
}

} // namespace ScrollPanelPlacement
