#pragma once

#include <QList>
#include <QRectF>
#include <optional>

// Where the scrolling-capture panel goes, never over the captured area (a grab would see
// it). In order: right of the area, left of it, on another screen, else a slim bar along the
// edge of the area's screen farthest from the area, the area trimmed so the bar lies
// outside it. All rectangles in global points, top-left origin; `visible` frames exclude
// panels and docks.
namespace ScrollPanelPlacement {

inline constexpr double kWidth = 220;
inline constexpr double kHeight = 470;
inline constexpr double kGap = 16;   // between area and panel
inline constexpr double kMargin = 8; // from the visible frame's top and bottom
inline constexpr double kBarHeight = 44;
inline constexpr double kMinHeight = 300; // a shorter screen gets the slim bar

enum class Kind { right, left, otherScreen, slimBar };

struct Placement {
    Kind kind = Kind::right;
    QRectF frame;   // the panel (or bar)
    QRectF area;    // the area to capture, trimmed for a slim bar
    int screen = 0; // index into the screens passed in: where the panel is
    bool operator==(const Placement&) const = default;
};

// `screens`: the visible frames of all screens, `areaScreen` the index of the area's.
Placement place(const QRectF& area, const QList<QRectF>& screens, int areaScreen);

} // namespace ScrollPanelPlacement
