/*
 * Checks the pure arithmetic of pins with worked numbers: the zoom and frame they open with, the
 * frame after a zoom, and the steps and limits of the wheel.
 */
#include "pin/PinGeometry.h"

#include <gtest/gtest.h>

using namespace PinGeometry;

TEST(PinGeometryTest, OpensFittedInSixtyPercentOfTheWorkAreaAndCentred) {
    // 4000 × 3000 pixels at scale 2 on a 1440 × 875 work area.
    const QSizeF points(2000, 1500);
    const QRect area(0, 0, 1440, 875);
    // 60 % of the area is 864 × 525. 864 / 2000 = 0.432 and 525 / 1500 = 0.35, so height decides.
    // The frame is 700 × 525, centred at x = (1440 - 700) / 2 = 370 and y = (875 - 525) / 2 = 175.
    const double zoom = fittedZoom(points, area);
    EXPECT_DOUBLE_EQ(zoom, 0.35);
    EXPECT_EQ(openingFrame(points, zoom, area, std::nullopt), QRect(370, 175, 700, 525));
    // Actual size around the same centre.
    EXPECT_EQ(zoomedFrame(QRect(370, 175, 700, 525), points, 1.0).size(), QSize(2000, 1500));
    const QPointF moved = QRectF(zoomedFrame(QRect(370, 175, 700, 525), points, 1.0)).center();
    EXPECT_LE((moved - QPointF(720, 437.5)).manhattanLength(), 1.0) << "about the same centre";

    // Small images open at their size in points; never enlarged.
    EXPECT_DOUBLE_EQ(fittedZoom(QSizeF(300, 200), area), 1.0);
    // With an anchor, the top-left corner goes to the anchor's.
    EXPECT_EQ(openingFrame(QSizeF(300, 200), 1.0, area, QRectF(40, 50, 10, 10)),
              QRect(40, 50, 300, 200));
}

TEST(PinGeometryTest, WheelStepsAreBoundedAndZoomStaysWithinTenToFourHundredPercent) {
    // From zoom 1, a coarse step of 1 changes it by 1/12 and a precise delta of 12 by 0.1, while
    // 600 is held to 0.25. The last two rows would pass 4.0 and 0.1 and stop there.
    const struct {
        double zoom, delta;
        bool precise;
        std::optional<double> result;
    } cases[] = {
        {1.0, 1, false, 1 + 1.0 / 12}, {1.0, -1, false, 1 - 1.0 / 12}, {1.0, 600, true, 1.25},
        {1.0, -600, true, 0.75},       {1.0, 12, true, 1.1},           {1.0, 0, true, std::nullopt},
        {3.9, 10, false, 4.0},         {0.11, -10, false, 0.1},
    };
    for (const auto& c : cases) {
        const auto zoom = wheelZoom(c.zoom, c.delta, c.precise);
        ASSERT_EQ(zoom.has_value(), c.result.has_value()) << c.delta;
        if (zoom)
            EXPECT_NEAR(*zoom, *c.result, 1e-12) << c.zoom << " " << c.delta;
    }
    EXPECT_EQ(percent(0.35), 35);
    EXPECT_EQ(percent(1.006), 101);
    EXPECT_EQ(percent(4.0), 400);
}
