#pragma once

#include <QRectF>
#include <QSize>
#include <QSizeF>

// Where a new editor window goes: big enough for the image with room for the toolbar and
// margins, never smaller than the editor's working size, fitted into the visible frame of
// its screen and centred on it. Pure; points throughout.
namespace AnnotateWindowGeometry {

// The smallest content size the window asks for, and the least the user may shrink it to.
inline constexpr QSizeF wantedMinimum{1140, 520};
inline constexpr QSize minimumSize{1080, 460};
// Room around the image: 56 points across, 56 + 52 (the toolbar) down.
inline constexpr double extraWidth = 56;
inline constexpr double extraHeight = 108;
// The share of the visible frame the window may take.
inline constexpr double maxWidthShare = 0.92;
inline constexpr double maxHeightShare = 0.90;

// The content size the window wants for an image of `pixels` at `scale` (scale 0, negative
// or not finite counts as 1).
QSizeF wantedSize(QSize pixels, double scale);
// The content rectangle of the window on a screen whose visible frame is `visible`.
QRectF frame(QSize pixels, double scale, const QRectF& visible);

} // namespace AnnotateWindowGeometry
