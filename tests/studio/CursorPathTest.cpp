#include "studio/model/CursorVisibility.h"
#include "studio/model/SmoothedPath.h"

#include "recording/core/CursorTrack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// A track sampled at 60 Hz from 0 to `seconds` along `at`.
CursorTrack track(double seconds, const std::function<QPointF(double)>& at) {
    CursorTrack t;
    for (int i = 0; i <= int(seconds * 60); ++i) {
        const double time = i / 60.0;
        const QPointF p = at(time);
        t.samples.append({time, p.x(), p.y()});
    }
    return t;
}

} // namespace

TEST(SmoothedPath, ResamplesAndSmoothsTheTrack) {
    // 10 s at 120 Hz: 1202 samples, covering 0 to 10.008 s.
    const CursorTrack zigzag = track(
        10, [](double t) { return QPointF(std::fmod(t, 1) < 0.5 ? 0.2 : 0.8, 0.3 + 0.04 * t); });
    const SmoothedPath smooth(&zigzag, 10, 0.084, 120);
    EXPECT_EQ(smooth.xs().size(), 1202u);
    EXPECT_DOUBLE_EQ(smooth.dt(), 1.0 / 120);
    // Smoothing never leaves the range of the resampled positions, and does smooth.
    const auto [lo, hi] = std::minmax_element(smooth.xs().begin(), smooth.xs().end());
    EXPECT_GE(*lo, 0.2);
    EXPECT_LE(*hi, 0.8);
    EXPECT_GT(smooth.at(0.5).x(), 0.3); // the jump at 0.5 s is eased
    EXPECT_LT(smooth.at(0.5).x(), 0.7);

    // Sigma 0 passes exactly through the interpolated track at every sample.
    const SmoothedPath raw(&zigzag, 10, 0, 120);
    for (const size_t i : {0u, 7u, 600u, 1199u})
        EXPECT_DOUBLE_EQ(raw.ys()[i], zigzag.position(double(i) * (1.0 / 120))->y()) << i;

    // A pointer held still stays where it is, up to rounding.
    const CursorTrack still = track(3, [](double) { return QPointF(0.7, 0.1); });
    const QPointF held = SmoothedPath(&still, 3, 0.55, 120).at(1.5);
    EXPECT_NEAR(held.x(), 0.7, 1e-12);
    EXPECT_NEAR(held.y(), 0.1, 1e-12);

    // Before 0 the first sample, past the end the last.
    EXPECT_EQ(raw.at(-1), QPointF(raw.xs().front(), raw.ys().front()));
    EXPECT_EQ(raw.at(99), QPointF(raw.xs().back(), raw.ys().back()));
}

TEST(SmoothedPath, RestsInTheMiddleWithoutATrackAndSurvivesBadNumbers) {
    const CursorTrack empty;
    const struct {
        const char* what;
        const CursorTrack* track;
        double duration, sigma, rate;
        size_t samples;
    } cases[] = {
        {"no track", nullptr, 5, 0.55, 120, 602},
        {"a track without samples", &empty, 5, 0.55, 120, 602},
        {"zero duration", nullptr, 0, 0.55, 120, 2},
        {"negative duration", nullptr, -3, 0.55, 120, 2},
        {"endless duration", nullptr, INFINITY, 0.55, 120, 2},
        {"duration not a number", nullptr, NAN, 0.55, 120, 2},
        {"sigma not a number", nullptr, 1, NAN, 120, 122},
        {"endless sigma", nullptr, 1, INFINITY, 120, 122},
        {"rate not a number", nullptr, 1, 0.1, NAN, 122},
    };
    for (const auto& c : cases) {
        const SmoothedPath path(c.track, c.duration, c.sigma, c.rate);
        EXPECT_EQ(path.xs().size(), c.samples) << c.what;
        EXPECT_EQ(path.at(0.5), QPointF(0.5, 0.5)) << c.what;
        EXPECT_EQ(path.at(NAN), QPointF(0.5, 0.5)) << c.what;
    }
}

TEST(CursorVisibility, FadesOutAfterRestingAndInBeforeMoving) {
    // The pointer jumps only at the steps of 5.0 s and 10.0 s.
    CursorTrack jumps;
    jumps.samples = {{0, 0.1, 0.1},          {149 / 30.0, 0.1, 0.1}, {150 / 30.0, 0.5, 0.5},
                     {299 / 30.0, 0.5, 0.5}, {300 / 30.0, 0.9, 0.9}, {12, 0.9, 0.9}};
    const CursorVisibility v(&jumps, 12, true, 2);
    const struct {
        double time, alpha;
    } expected[] = {
        {4.0, 0},
        {4.9, 1 / 3.0},
        {5.0, 1},
        {7.0, 1},
        {7.2, 1 - 0.2 / 0.35},
        {7.3667, 0},
        {9.9, 1 / 3.0},
        {9.9667, 1 - (1 / 30.0) / 0.15},
        {10.0, 1},
    };
    for (const auto& e : expected)
        EXPECT_NEAR(v.alpha(e.time), e.alpha, 1e-6) << e.time;

    // The self-check's idle track: moving, resting at x 0.3 from 1.0 to 3.5 s, moving again.
    const CursorTrack rests =
        track(4, [](double t) { return QPointF(t >= 1 && t <= 3.5 ? 0.3 : 0.2 + 0.1 * t, 0.5); });
    const CursorVisibility idle(&rests, 4, true, 1);
    EXPECT_EQ(QString::asprintf("idle cursor (rests 1.0-3.5s, delay 1s): t=0.5 %.2f, 2.2 %.2f, "
                                "3.0 %.2f, 3.42 %.2f",
                                idle.alpha(0.5), idle.alpha(2.2), idle.alpha(3.0),
                                idle.alpha(3.42)),
              "idle cursor (rests 1.0-3.5s, delay 1s): t=0.5 1.00, 2.2 0.43, 3.0 0.00, 3.42 0.11");
}

TEST(CursorVisibility, AlwaysShowsWhenOffOrWithoutATrackAndHidesAStillPointer) {
    const CursorTrack still = track(5, [](double) { return QPointF(0.4, 0.4); });
    EXPECT_EQ(CursorVisibility(&still, 5, false, 1).alpha(4), 1);
    EXPECT_EQ(CursorVisibility(nullptr, 5, true, 1).alpha(4), 1);

    // A pointer that never moves shows for `delay`, fades over 0.35 s and stays hidden.
    const CursorTrack empty;
    for (const CursorTrack* t : {&still, &empty}) {
        const CursorVisibility v(t, 5, true, 1);
        EXPECT_EQ(v.alpha(0.5), 1);
        EXPECT_NEAR(v.alpha(1.2), 1 - 0.2 / 0.35, 0.1);
        EXPECT_EQ(v.alpha(2), 0);
        EXPECT_EQ(v.alpha(99), 0);
        EXPECT_EQ(v.alpha(-1), 1);
    }
}
