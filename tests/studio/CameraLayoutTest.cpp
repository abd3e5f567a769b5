/*
 * Checks the numbers behind the camera layout on plain values, with no window or video. The first
 * test samples a span's weight at chosen times and compares it with hand-worked values. The second
 * blends two frame states at several fractions and compares the whole result.
 */
#include "studio/model/CameraSpan.h"
#include "studio/render/CameraFrameState.h"

#include <gtest/gtest.h>

TEST(CameraSpan, WeightEasesInAndOutOverTheFade) {
    const auto span = [](double start, double end) {
        CameraSpan s;
        s.start = start;
        s.end = end;
        return s;
    };
    // Expected weights follow a cubic ease: 4p³ in the first half of a ramp, 1 - (2 - 2p)³ / 2 in
    // the second. On the one-second span the ramp is 0.4 s, not 0.45, so t = 0.39 gives p = 0.975
    // and 1 - 0.05³ / 2.
    const struct {
        const char* what;
        CameraSpan span;
        double fade, t, weight;
    } cases[] = {
        {"start of a long span", span(0, 10), 0.45, 0, 0},
        {"half way up the ramp", span(0, 10), 0.45, 0.225, 0.5},
        {"top of the ramp", span(0, 10), 0.45, 0.45, 1},
        {"middle", span(0, 10), 0.45, 5, 1},
        {"end of the top", span(0, 10), 0.45, 9.55, 1},
        {"half way down", span(0, 10), 0.45, 9.775, 0.5},
        {"end", span(0, 10), 0.45, 10, 0},
        {"before", span(0, 10), 0.45, -0.1, 0},
        {"after", span(0, 10), 0.45, 10.1, 0},
        {"a quarter up: cubic ease", span(0, 10), 0.45, 0.1125, 4 * 0.25 * 0.25 * 0.25},
        {"short span: still on its 0.4 s ramp", span(0, 1), 0.45, 0.39, 1 - 0.05 * 0.05 * 0.05 / 2},
        {"short span: full at 0.4", span(0, 1), 0.45, 0.4, 1},
        {"short span: full at 0.6", span(0, 1), 0.45, 0.6, 1},
        {"short span: half way up at 0.2", span(0, 1), 0.45, 0.2, 0.5},
        {"zero-length span at its time", span(3, 3), 0.45, 3, 1},
        {"zero-length span elsewhere", span(3, 3), 0.45, 3.01, 0},
        {"no fade", span(0, 10), 0, 0.01, 1},
        {"time not a number", span(0, 10), 0.45, NAN, 0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(c.span.amount(c.t, c.fade), c.weight, 1e-9) << c.what;
    }
}

TEST(CameraFrameState, BlendsEveryFieldLinearly) {
    const CameraFrameState a{{0, 0, 100, 50}, 1, {10, 10, 20, 20}, 10, 1, 1};
    // A rectangle with negative width is blended as its normalised form (10, 0, 20, 40).
    const CameraFrameState b{{30, 0, -20, 40}, 0, {50, 30, 40, 60}, 2, 0, 0};
    EXPECT_EQ(a.blended(b, 0), a);
    EXPECT_EQ(a.blended(b, 1), (CameraFrameState{{10, 0, 20, 40}, 0, {50, 30, 40, 60}, 2, 0, 0}));
    // Worked from the normalised b: x is (0 + 10) / 2 = 5, width (100 + 20) / 2 = 60, and radius
    // (10 + 2) / 2 = 6.
    EXPECT_EQ(a.blended(b, 0.5),
              (CameraFrameState{{5, 0, 60, 45}, 0.5, {30, 20, 30, 40}, 6, 0.5, 0.5}));
    // Not clamped: past 1 it extrapolates.
    EXPECT_DOUBLE_EQ(a.blended(b, 2).cameraRadius, -6);
}
