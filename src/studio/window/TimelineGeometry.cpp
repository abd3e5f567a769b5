/*
 * Converts between source seconds and points for one view and spaces the ruler's ticks. At a width
 * of 800 and 10 s the lanes are 724 wide: x(5) is 62 + 362 = 424, and timeAt(424) gives 5 again.
 */
#include "studio/window/TimelineGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

double axisLength(double d) {
    return std::isfinite(d) && d > 0 ? d : 0;
}

} // namespace

TimelineGeometry::TimelineGeometry(double viewWidth, double d, bool camera)
    : width(std::isfinite(viewWidth) ? viewWidth : 0)
    , duration(axisLength(d))
    , hasCamera(camera) {}

double TimelineGeometry::laneWidth() const {
    return std::max(10.0, width - kGutter - kTrailing);
}

double TimelineGeometry::pxPerSec() const {
    return laneWidth() / std::max(0.01, duration);
}

double TimelineGeometry::x(double t) const {
    return kGutter + t / std::max(0.01, duration) * laneWidth();
}

double TimelineGeometry::timeAt(double px) const {
    const double t = (px - kGutter) / laneWidth() * duration;
    // std::clamp would let a NaN through, so the finite test comes first.
    return std::isfinite(t) ? std::clamp(t, 0.0, duration) : 0;
}

double TimelineGeometry::bottom() const {
    return hasCamera ? kCamY + kCamH : kFxY + kFxH;
}

QRectF TimelineGeometry::playhead(double t) const {
    return QRectF(x(t) - 1, kPlayheadTop, 2, bottom() - 10);
}

double TimelineGeometry::tickStep(double d) {
    // Static callers pass a raw length that no constructor has sanitised; a NaN becomes 0 and
    // gives a step of 1.
    d = axisLength(d);
    if (d <= 10)
        return 1;
    if (d <= 60)
        return 5;
    if (d <= 300)
        return 15;
    return 60;
}

QList<double> TimelineGeometry::ticks(double d) {
    d = axisLength(d);
    const double step = tickStep(d);
    QList<double> out;
    // Multiples, not a running sum: no drift after many steps.
    for (int i = 0; i < kMostTicks && i * step <= d; ++i)
        out.append(i * step);
    return out;
}
