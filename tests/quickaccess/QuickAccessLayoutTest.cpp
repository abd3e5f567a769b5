/*
 * Checks the geometry behind the card stack with plain sizes and rectangles, without opening a
 * window. An image size and a factor give a card size, panelSize adds 32 to both dimensions, and
 * place turns a list of panels, newest first, into slots of a work area. Sliding in is covered by
 * the start rectangle derived from a target slot.
 */
#include "quickaccess/QuickAccessLayout.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace QuickAccessLayout;

// 1920 × 1080 fills the width of 220 and gets 123.75, rounded to 124, while 3000 × 300 would be
// only 22 high and is held at 84.
TEST(QuickAccessLayoutTest, CardSizeFollowsTheAspectWithinItsBox) {
    const struct {
        QSizeF image;
        double factor;
        QSize card;
    } cases[] = {
        {{1920, 1080}, 1.0, {220, 124}}, {{1600, 1200}, 1.0, {200, 150}},
        {{800, 800}, 1.0, {150, 150}},   {{300, 1200}, 1.0, {150, 150}},
        {{3000, 300}, 1.0, {220, 84}},   {{10000, 1000}, 1.0, {220, 84}},
        {{1920, 1080}, 0.8, {176, 99}},  {{1920, 1080}, 1.3, {286, 161}},
        {{0, 0}, 1.0, {150, 150}}, // an empty image counts as 1 × 1
    };
    for (const auto& c : cases)
        EXPECT_EQ(cardSize(c.image, c.factor), c.card)
            << c.image.width() << "x" << c.image.height() << " at " << c.factor;
}

// NaN compares false with every bound, so it needs its own row: it must end at 0.7 like a missing
// value.
TEST(QuickAccessLayoutTest, SizeFactorIsClampedAndMissingReadsAsSmallest) {
    const struct {
        double stored, used;
    } cases[] = {{0, 0.7},   {0.5, 0.7}, {0.8, 0.8}, {1.49, 1.49},
                 {1.5, 1.5}, {9, 1.5},   {-3, 0.7},  {std::nan(""), 0.7}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(sizeFactor(c.stored), c.used) << c.stored;
}

TEST(QuickAccessLayoutTest, StackGrowsUpFromTheCornerOnEitherSide) {
    // Newest first: 3000 × 300, 1600 × 1200, 1920 × 1080 at size 1.
    const QList<QSize> panels = {panelSize({220, 84}), panelSize({200, 150}),
                                 panelSize({220, 124})};
    const QRect screen(0, 0, 1920, 1080);
    const QList<Slot> right = place(panels, screen, OverlaySide::right);
    ASSERT_EQ(right.size(), 3);
    // Tops follow from the bottom: 1080 − 8 − 116 = 956, then 956 − 4 − 182 = 770, then 770 − 4 −
    // 156 = 610.
    EXPECT_EQ(right[0].frame, QRect(1660, 956, 252, 116));
    EXPECT_EQ(right[1].frame, QRect(1680, 770, 232, 182));
    EXPECT_EQ(right[2].frame, QRect(1660, 610, 252, 156));
    for (const Slot& s : right) {
        EXPECT_TRUE(s.visible);
        EXPECT_EQ(s.frame.x() + s.frame.width(), 1912) << "right edges 8 from the work area's";
    }
    // A work area that does not start at the origin (a panel on top, a second screen).
    const QRect offset(1920, 30, 1280, 770);
    for (const Slot& s : place(panels, offset, OverlaySide::left))
        EXPECT_EQ(s.frame.x(), 1928);
    // QRect::bottom() is y + height − 1, hence the + 1.
    EXPECT_EQ(place(panels, offset, OverlaySide::left)[0].frame.bottom() + 1, 30 + 770 - 8);
}

TEST(QuickAccessLayoutTest, CardsPastTheTopAreKeptButNotShown) {
    // 182-point panels in a 600-point work area: three fit (592 − 3 × 186 = 34 ≥ 0).
    const QList<QSize> panels(5, panelSize({150, 150}));
    const QList<Slot> slots = place(panels, QRect(0, 0, 800, 600), OverlaySide::left);
    ASSERT_EQ(slots.size(), 5);
    EXPECT_TRUE(slots[2].visible);
    // The third panel's top is at 38; a fourth would start at −148.
    EXPECT_FALSE(slots[3].visible);
    EXPECT_FALSE(slots[4].visible);
}

TEST(QuickAccessLayoutTest, NewPanelStartsJustOffTheEdgeOfItsSide) {
    const QRect area(100, 0, 1000, 800);
    const QRect target(848, 600, 252, 156);
    EXPECT_EQ(offscreenStart(target, area, OverlaySide::right), QRect(1100, 600, 252, 156));
    EXPECT_EQ(offscreenStart(target, area, OverlaySide::left), QRect(-152, 600, 252, 156));
}
