#include "core/ScreenGeometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

TEST(ScreenGeometry, LeftAndTopEdgesAreInsideRightAndBottomAreNot) {
    // Two side-by-side displays and one above the first.
    const QList<QRectF> frames = {{0, 0, 1920, 1080}, {1920, 0, 1280, 800}, {0, -900, 1440, 900}};
    const struct {
        QPointF point;
        std::optional<qsizetype> expected;
    } cases[] = {
        {{1920, 500}, 1}, // shared edge: the display on the right
        {{1919.5, 500}, 0},
        {{100, 0}, 0},    // top row of the first display
        {{100, -0.5}, 2}, // last row of the display above
        {{100, -900}, 2}, // its top row
        {{3200, 10}, std::nullopt},
        {{2000, 800}, std::nullopt}, // bottom edge of the second display
        {{-1, 10}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScreenGeometry::indexContaining(frames, c.point), c.expected)
            << c.point.x() << "," << c.point.y();
}

TEST(ScreenGeometry, DisplayIdFindsItsScreenAgain) {
    QScreen* primary = QGuiApplication::primaryScreen();
    ASSERT_NE(primary, nullptr);
    const DisplayID id = ScreenGeometry::displayID(primary);
    EXPECT_EQ(ScreenGeometry::displayID(nullptr), id);
    EXPECT_EQ(ScreenGeometry::screen(id), primary);
    EXPECT_EQ(ScreenGeometry::screen(DisplayID(id.value() + 1)), nullptr);
}
