#include "quickaccess/CardControlsLayout.h"

#include <algorithm>
#include <optional>

namespace {

using Layout = CardControlsLayout;
using Parts = CardControlsLayout::Parts;

bool wideEnough(int width, const Parts& parts) {
    return width >= std::max(parts.copyMinWidth, parts.saveMinWidth);
}

// Close at the left and the pin (or Studio) at the right of a band `band` high at the top.
void placeCorners(Layout& l, const QRect& inner, int band) {
    const int y = inner.top() + (band - Layout::cornerSide) / 2;
    l.close = QRect(inner.left(), y, Layout::cornerSide, Layout::cornerSide);
    l.corner =
        QRect(inner.right() + 1 - Layout::cornerSide, y, Layout::cornerSide, Layout::cornerSide);
}

// The size pill centred along the top, when it clears both corner buttons.
void placeInfo(Layout& l, const QRect& inner, const Parts& parts) {
    const int left = inner.left() + (inner.width() - parts.info.width()) / 2;
    const QRect pill(QPoint(left, inner.top()), parts.info);
    if (pill.left() - Layout::rowSpacing > l.close.right() &&
        pill.right() + Layout::rowSpacing < l.corner.left())
        l.info = pill;
}

// The square buttons from the left along the bottom, and the hint at the right end when the
// row has room for it.
void placeBottomRow(Layout& l, const QRect& inner, const Parts& parts) {
    const int top = inner.bottom() + 1 - Layout::squareSide;
    int next = inner.left();
    for (int i = 0; i < parts.bottomButtons; ++i) {
        l.bottomRow.append(QRect(next, top, Layout::squareSide, Layout::squareSide));
        next += Layout::squareSide + Layout::rowSpacing;
    }
    const int hintLeft = inner.right() + 1 - parts.dragHintWidth;
    const int free = l.bottomRow.isEmpty() ? inner.left() : l.bottomRow.last().right() + 1 + 8;
    if (parts.dragHintWidth > 0 && hintLeft >= free)
        l.dragHint = QRect(hintLeft, top, parts.dragHintWidth, Layout::squareSide);
}

// True when a middle band from `top` to `bottom` (exclusive) clears the top and bottom rows.
bool clearsRows(const QRect& inner, int top, int bottom) {
    return top >= inner.top() + Layout::cornerSide + Layout::bandGap &&
           bottom <= inner.bottom() + 1 - Layout::squareSide - Layout::bandGap;
}

// The design's own arrangement: Copy over Save in a centred column.
std::optional<Layout> column(const QRect& card, const QRect& inner, const Parts& parts) {
    const int width = std::min(Layout::mainWidth, inner.width());
    const int height = 2 * Layout::mainHeight + Layout::columnSpacing;
    const int top = card.top() + (card.height() - height) / 2;
    if (!wideEnough(width, parts) || !clearsRows(inner, top, top + height))
        return std::nullopt;
    Layout l;
    const int left = card.left() + (card.width() - width) / 2;
    l.copy = QRect(left, top, width, Layout::mainHeight);
    l.save = l.copy.translated(0, Layout::mainHeight + Layout::columnSpacing);
    placeCorners(l, inner, Layout::cornerSide);
    placeInfo(l, inner, parts);
    placeBottomRow(l, inner, parts);
    return l;
}

// Copy and Save side by side across the middle.
std::optional<Layout> sideBySide(const QRect& card, const QRect& inner, const Parts& parts) {
    const int width = std::min(Layout::mainWidth, (inner.width() - Layout::columnSpacing) / 2);
    const int top = card.top() + (card.height() - Layout::mainHeight) / 2;
    if (!wideEnough(width, parts) || !clearsRows(inner, top, top + Layout::mainHeight))
        return std::nullopt;
    Layout l;
    const int left = card.left() + (card.width() - 2 * width - Layout::columnSpacing) / 2;
    l.copy = QRect(left, top, width, Layout::mainHeight);
    l.save = l.copy.translated(width + Layout::columnSpacing, 0);
    placeCorners(l, inner, Layout::cornerSide);
    placeInfo(l, inner, parts);
    placeBottomRow(l, inner, parts);
    return l;
}

// Copy and Save between the close and pin buttons along the top; the size pill gives way.
std::optional<Layout> betweenCorners(const QRect& card, const QRect& inner, const Parts& parts) {
    const int width = std::min(
        Layout::mainWidth, (inner.width() - 2 * Layout::cornerSide - 3 * Layout::rowSpacing) / 2);
    if (!wideEnough(width, parts) ||
        inner.height() < Layout::mainHeight + Layout::bandGap + Layout::squareSide)
        return std::nullopt;
    Layout l;
    const int left = card.left() + (card.width() - 2 * width - Layout::rowSpacing) / 2;
    l.copy = QRect(left, inner.top(), width, Layout::mainHeight);
    l.save = l.copy.translated(width + Layout::rowSpacing, 0);
    placeCorners(l, inner, Layout::mainHeight);
    placeBottomRow(l, inner, parts);
    return l;
}

// One row across the middle: close, Copy, Save and, when there is room, the pin.
std::optional<Layout> oneRow(const QRect& card, const QRect& inner, const Parts& parts,
                             bool withCorner) {
    const int corners = withCorner ? 2 : 1;
    const int width = std::min(
        Layout::mainWidth,
        (inner.width() - corners * (Layout::cornerSide + Layout::rowSpacing) - Layout::rowSpacing) /
            2);
    if (!wideEnough(width, parts) || inner.height() < Layout::mainHeight)
        return std::nullopt;
    Layout l;
    const int top = card.top() + (card.height() - Layout::mainHeight) / 2;
    const QRect band(inner.left(), top, inner.width(), Layout::mainHeight);
    placeCorners(l, band, Layout::mainHeight);
    if (!withCorner)
        l.corner = QRect();
    // The pair is centred in the room the corner buttons leave.
    const int from = l.close.right() + 1 + Layout::rowSpacing;
    const int to = withCorner ? l.corner.left() - Layout::rowSpacing : inner.right() + 1;
    const int left = from + (to - from - 2 * width - Layout::rowSpacing) / 2;
    l.copy = QRect(left, top, width, Layout::mainHeight);
    l.save = l.copy.translated(width + Layout::rowSpacing, 0);
    return l;
}

// Two rows across the middle of a narrow card: Copy alone, then close, Save and, when there
// is room, the pin.
std::optional<Layout> twoRows(const QRect& card, const QRect& inner, const Parts& parts,
                              bool withCorner) {
    const int corners = withCorner ? 2 : 1;
    const int copyWidth = std::min(Layout::mainWidth, inner.width());
    const int saveWidth = inner.width() - corners * (Layout::cornerSide + Layout::rowSpacing);
    const int height = 2 * Layout::mainHeight + Layout::columnSpacing;
    if (copyWidth < parts.copyMinWidth || saveWidth < parts.saveMinWidth || inner.height() < height)
        return std::nullopt;
    Layout l;
    const int top = card.top() + (card.height() - height) / 2;
    l.copy =
        QRect(card.left() + (card.width() - copyWidth) / 2, top, copyWidth, Layout::mainHeight);
    const QRect band(inner.left(), top + Layout::mainHeight + Layout::columnSpacing, inner.width(),
                     Layout::mainHeight);
    placeCorners(l, band, Layout::mainHeight);
    if (!withCorner)
        l.corner = QRect();
    l.save =
        QRect(l.close.right() + 1 + Layout::rowSpacing, band.top(), saveWidth, Layout::mainHeight);
    return l;
}

} // namespace

CardControlsLayout CardControlsLayout::place(const QRect& card, const Parts& parts) {
    const QRect inner = card.adjusted(inset, inset, -inset, -inset);
    if (auto l = column(card, inner, parts))
        return *l;
    if (auto l = sideBySide(card, inner, parts))
        return *l;
    if (auto l = betweenCorners(card, inner, parts))
        return *l;
    if (auto l = oneRow(card, inner, parts, true))
        return *l;
    if (auto l = twoRows(card, inner, parts, true))
        return *l;
    if (auto l = twoRows(card, inner, parts, false))
        return *l;
    if (auto l = oneRow(card, inner, parts, false))
        return *l;
    // Smaller than any card the size factor allows: Copy and Save share the width.
    Layout l;
    const int width = std::max(1, (inner.width() - rowSpacing) / 2);
    const int top = card.top() + (card.height() - mainHeight) / 2;
    l.copy = QRect(inner.left(), top, width, mainHeight);
    l.save = l.copy.translated(width + rowSpacing, 0);
    return l;
}

QList<QRect> CardControlsLayout::placed() const {
    QList<QRect> all;
    for (const QRect& r : {copy, save, close, corner, info, dragHint})
        if (!r.isNull())
            all.append(r);
    return all + bottomRow;
}
