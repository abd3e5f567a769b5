// Where a new editor window goes on its screen.
#include "annotate/window/AnnotateWindowGeometry.h"

#include <gtest/gtest.h>

namespace {

TEST(EditorGeometryTest, FitsTheImageIntoTheVisibleFrame) {
    const struct {
        QSize pixels;
        double scale;
        QRectF visible;
        QRectF frame;
    } cases[] = {
        // 1500 × 1000 points want 1556 × 1108, limited to 92 % × 90 % of 1440 × 875.
        {{3000, 2000}, 2, {0, 25, 1440, 875}, {57.6, 68.75, 1324.8, 787.5}},
        // Small images get the working size, centred.
        {{100, 100}, 1, {0, 0, 1920, 1080}, {390, 280, 1140, 520}},
        // Just above the minimum on one side only.
        {{1200, 300}, 1, {0, 0, 2560, 1440}, {652, 460, 1256, 520}},
        // A second screen to the right keeps its own origin.
        {{800, 600}, 1, {1920, 0, 1920, 1080}, {2310, 186, 1140, 708}},
        // A bad scale counts as 1.
        {{400, 300}, 0, {0, 0, 1920, 1080}, {390, 280, 1140, 520}},
        // A tiny screen takes the shares even below the working size.
        {{100, 100}, 1, {0, 0, 1000, 500}, {40, 25, 920, 450}},
    };
    for (const auto& row : cases) {
        const QRectF r = AnnotateWindowGeometry::frame(row.pixels, row.scale, row.visible);
        EXPECT_NEAR(r.x(), row.frame.x(), 1e-9) << row.pixels.width();
        EXPECT_NEAR(r.y(), row.frame.y(), 1e-9) << row.pixels.width();
        EXPECT_NEAR(r.width(), row.frame.width(), 1e-9) << row.pixels.width();
        EXPECT_NEAR(r.height(), row.frame.height(), 1e-9) << row.pixels.width();
    }
    EXPECT_EQ(AnnotateWindowGeometry::wantedSize({3000, 2000}, 2), QSizeF(1556, 1108));
}

} // namespace
