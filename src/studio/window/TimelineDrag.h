#pragma once

#include <optional>

// The arithmetic of the timeline's drags, as pure functions. Every step starts from the
// range the span (or trim) had when the drag began and the drag's whole horizontal
// distance in seconds, so nothing adds up step by step and nothing is rounded.
namespace TimelineDrag {

// The shortest kept range a trim leaves, in seconds.
inline constexpr double kShortestTrim = 0.5;
// A trim end this close to the end of the recording is stored as no trim end.
inline constexpr double kTrimEndSnap = 0.01;

// The start trim dragged by `delta` seconds from `origin`: within 0 and `end` − 0.5.
double trimStart(double origin, double delta, double end);

// The end trim dragged by `delta` seconds from `origin`: `time` is where the handle stands
// (within trimStart + 0.5 and the duration), `stored` the project's trim end, none when the
// handle reached the end of the recording.
struct TrimEnd {
    double time = 0;
    std::optional<double> stored;
};
TrimEnd trimEnd(double origin, double delta, double trimStart, double duration);

// The new start of a span [start, end] moved by `delta` seconds within [lo, hi]: it keeps
// its length, ends by hi and starts at or after lo. A gap shorter than the span leaves the
// span where it is.
double move(double start, double end, double delta, double lo, double hi);

// The new start when the leading edge is dragged: not before lo, and at least `shortest`
// seconds before the end.
double resizeStart(double start, double end, double delta, double lo, double shortest);
// The new end when the trailing edge is dragged: not after hi, and at least `shortest`
// seconds after the start.
double resizeEnd(double start, double end, double delta, double hi, double shortest);

} // namespace TimelineDrag
