#pragma once

#include "core/Prefs.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QSizeF>

// The geometry of the card stack: card sizes and panel frames, in Qt's top-left screen
// coordinates. The stack grows upwards from the bottom corner of the work area.
namespace QuickAccessLayout {

inline constexpr int spacing = 4;  // between two panels
inline constexpr int margin = 8;   // from the work area's side and bottom edges
inline constexpr int padding = 16; // around the card inside its panel (room for the shadow)

// The "overlaySize" factor as cards use it: at most 1.5, at least 0.7 (0 when unset).
double sizeFactor(double stored);
// The card for an image of `imagePoints`: between 150·s and 220·s wide and 84·s and 150·s
// high, following the image's aspect ratio where it can; rounded to whole points.
QSize cardSize(QSizeF imagePoints, double sizeFactor);
// The panel holding a card of `card`.
QSize panelSize(QSize card);

struct Slot {
    QRect frame;
    // False when the panel's top (plus the spacing) would pass the top of the work area: the
    // card stays in the stack but is not shown.
    bool visible = true;
};
// The frames of panels of `panels` sizes, index 0 at the bottom.
QList<Slot> place(const QList<QSize>& panels, const QRect& workArea, OverlaySide side);
// Where a new panel starts its slide-in: just off the work area's edge on `side`.
QRect offscreenStart(const QRect& target, const QRect& workArea, OverlaySide side);

} // namespace QuickAccessLayout
