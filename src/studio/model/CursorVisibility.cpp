/*
 * Samples the pointer track on a fixed clock, marks the steps at which it moved, then passes over
 * the marks forwards and backwards to record the time since the last move and until the next.
 * alpha() looks up both times for one step and shows the stronger of the two fades.
 */
#include "studio/model/CursorVisibility.h"

#include "recording/core/CursorTrack.h"
#include "studio/model/SmoothedPath.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kMoveDistance = 0.0012; // of the picture, straight line, per step
constexpr double kFadeOut = 0.35;
constexpr double kFadeIn = 0.15;
// Far above kFadeIn, so steps after the last move get no fade-in.
constexpr double kNoNextMove = 1e9;
} // namespace

CursorVisibility::CursorVisibility(const CursorTrack* track, double duration, bool hideWhenIdle,
                                   double delay)
    : delay_(delay)
    , enabled_(hideWhenIdle && track) {
    const double steps =
        std::isfinite(duration) ? std::min(duration, SmoothedPath::kLongestSeconds) / dt_ : 0;
    const size_t n = std::isfinite(steps) && steps > 0 ? size_t(steps) : 0;
    const size_t count = std::max<size_t>(2, n + 2);
    std::vector<bool> moves(count, true);
    if (enabled_) {
        // Step 0 is compared with itself and so counts as resting.
        QPointF previous = track->position(0).value_or(QPointF(0, 0));
        for (size_t i = 0; i < count; ++i) {
            const QPointF p = track->position(double(i) * dt_).value_or(previous);
            moves[i] = std::hypot(p.x() - previous.x(), p.y() - previous.y()) > kMoveDistance;
            previous = p;
        }
    }
    sinceMove_.resize(count);
    untilMove_.resize(count);
    double since = 0;
    for (size_t i = 0; i < count; ++i) {
        since = moves[i] ? 0 : since + dt_;
        sinceMove_[i] = since;
    }
    double until = kNoNextMove;
    for (size_t i = count; i-- > 0;) {
        until = moves[i] ? 0 : until + dt_;
        untilMove_[i] = until;
    }
}

double CursorVisibility::alpha(double time) const {
    if (!enabled_)
        return 1;
    const double step = std::trunc(time / dt_);
    const size_t last = sinceMove_.size() - 1;
    // The negated test also sends NaN to step 0, before any conversion to size_t.
    const size_t i = !(step > 0) ? 0 : step >= double(last) ? last : size_t(step);
    // With a delay of 1 s, 1.175 s of rest gives 0.5.
    const double fadeOut = 1 - std::min(1.0, std::max(0.0, (sinceMove_[i] - delay_) / kFadeOut));
    const double fadeIn = untilMove_[i] < kFadeIn ? 1 - untilMove_[i] / kFadeIn : 0;
    return std::max(fadeOut, fadeIn);
}
