#include "studio/model/SmartZoom.h"

#include <algorithm>

namespace SmartZoom {
namespace {

constexpr double leadIn = 0.8;  // a zoom starts this long before its click
constexpr double hold = 2;      // and lasts this long after it
constexpr double mergeGap = 1;  // a zoom starting this soon after the last one extends it
constexpr double minLength = 1; // shorter zooms are dropped at the end

} // namespace

QList<ZoomSegment> segments(const QList<CursorTrack::Click>& clicks, double duration,
                            double scale) {
    QList<CursorTrack::Click> sorted = clicks;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.t < b.t; });
    QList<ZoomSegment> made;
    for (const CursorTrack::Click& click : sorted) {
        if (!(click.t >= 0 && click.t <= duration)) // also skips a time that is not a number
            continue;
        const double start = std::max(0.0, click.t - leadIn);
        const double end = std::min(click.t + hold, duration);
        // The last zoom as it stands, even one that the length filter will drop.
        if (!made.isEmpty() && made.last().end + mergeGap >= start) {
            made.last().end = std::max(made.last().end, end);
            continue;
        }
        ZoomSegment segment;
        segment.start = start;
        segment.end = end;
        segment.scale = scale;
        segment.follow = true;
        segment.focusX = click.x;
        segment.focusY = click.y;
        made.append(segment);
    }
    QList<ZoomSegment> kept;
    for (const ZoomSegment& segment : made)
        if (segment.end - segment.start >= minLength)
            kept.append(segment);
    return kept;
}

} // namespace SmartZoom
