#pragma once

#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <optional>

// The sizes and zoom steps of a pinned image, in Qt's top-left screen coordinates.
namespace PinGeometry {

inline constexpr double minZoom = 0.1;
inline constexpr double maxZoom = 4.0;
inline constexpr double keyStep = 1.1;

// The opening zoom: the pin fits within 60 % of the work area and is never enlarged.
double fittedZoom(QSizeF imagePoints, const QRect& workArea);
// The opening frame at `zoom`: centred on the work area, or with its top-left corner at
// `near`'s top-left.
QRect openingFrame(QSizeF imagePoints, double zoom, const QRect& workArea,
                   const std::optional<QRectF>& near);
double clampZoom(double zoom);
// The zoom after a wheel step: `delta` is the vertical scroll in pixels for a precise
// (touchpad) scroll, else in wheel notches. None when the step is zero.
std::optional<double> wheelZoom(double zoom, double delta, bool precise);
// The frame at `zoom` around the centre of `current`.
QRect zoomedFrame(const QRect& current, QSizeF imagePoints, double zoom);
// The badge's whole percentage (halves away from zero).
int percent(double zoom);

} // namespace PinGeometry
