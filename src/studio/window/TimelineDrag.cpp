#include "studio/window/TimelineDrag.h"

#include <algorithm>

namespace TimelineDrag {

double trimStart(double origin, double delta, double end) {
    return std::max(0.0, std::min(origin + delta, end - kShortestTrim));
}

TrimEnd trimEnd(double origin, double delta, double trimStart, double duration) {
    TrimEnd out;
    out.time = std::min(std::max(origin + delta, trimStart + kShortestTrim), duration);
    if (out.time < duration - kTrimEndSnap)
        out.stored = out.time;
    return out;
}

double move(double start, double end, double delta, double lo, double hi) {
    const double length = end - start;
    // The span does not fit between its neighbours (a project that overlaps already):
    // pushing it to either side would lay it over a neighbour.
    if (hi - lo < length)
        return start;
    return std::max(lo, std::min(start + delta, hi - length));
}

double resizeStart(double start, double end, double delta, double lo, double shortest) {
    return std::max(lo, std::min(start + delta, end - shortest));
}

double resizeEnd(double start, double end, double delta, double hi, double shortest) {
    return std::min(hi, std::max(end + delta, start + shortest));
}

} // namespace TimelineDrag
