// Where the scrolling-capture panel goes: beside the area, on another screen, or a slim bar
// that trims the area; never over it.
#include "scrolling/ScrollPanelPlacement.h"

#include <gtest/gtest.h>

namespace {

using namespace ScrollPanelPlacement;

TEST(ScrollPanelPlacementTest, PlacementTable) {
    const QRectF screen(0, 0, 1280, 1024);
    const QRectF other(1280, 0, 1920, 1080);
    const struct {
        const char* name;
        QRectF area;
        QList<QRectF> screens;
        Kind kind;
        QRectF frame;
    } table[] = {
        {"right", {100, 200, 600, 400}, {screen}, Kind::right, {716, 200, 220, 470}},
        {"left near the right edge",
         {700, 200, 500, 400},
         {screen},
         Kind::left,
         {464, 200, 220, 470}},
        {"raised to 8 above the visible bottom",
         {100, 900, 300, 100},
         {screen},
         Kind::right,
         {416, 1024 - 8 - 470, 220, 470}},
        {"lowered below the top", {100, -50, 300, 100}, {screen}, Kind::right, {416, 8, 220, 470}},
        {"as wide as the screen: the other screen",
         {0, 100, 1280, 600},
         {screen, other},
         Kind::otherScreen,
         {1280 + 16, 100, 220, 470}},
        {"as wide as the screen, alone: a slim bar",
         {0, 100, 1280, 600},
         {screen},
         Kind::slimBar,
         {0, 1024 - kBarHeight, 1280, kBarHeight}},
    };
    for (const auto& row : table) {
        const Placement p = place(row.area, row.screens, 0);
        EXPECT_EQ(p.kind, row.kind) << row.name;
        EXPECT_EQ(p.frame, row.frame) << row.name;
        EXPECT_FALSE(p.frame.intersects(p.area)) << row.name << ": never over the area";
    }
}

TEST(ScrollPanelPlacementTest, ASlimBarTrimsTheAreaAndAShortScreenKeepsTheButtons) {
    const QRectF screen(0, 0, 1280, 800);
    const Placement full = place({0, 0, 1280, 800}, {screen}, 0);
    EXPECT_EQ(full.kind, Kind::slimBar);
    EXPECT_EQ(full.frame, QRectF(0, 800 - kBarHeight, 1280, kBarHeight));
    EXPECT_EQ(full.area, QRectF(0, 0, 1280, 800 - kBarHeight - kMargin));
    // An area at the bottom puts the bar at the top.
    const Placement low = place({0, 500, 1280, 300}, {screen}, 0);
    EXPECT_EQ(low.frame.top(), 0);
    EXPECT_EQ(low.area, QRectF(0, 500, 1280, 300));
    // A visible frame lower than the panel: the panel shrinks to fit with its margins.
    const Placement shortScreen = place({100, 50, 300, 200}, {QRectF(0, 0, 1280, 420)}, 0);
    EXPECT_EQ(shortScreen.kind, Kind::right);
    EXPECT_EQ(shortScreen.frame, QRectF(416, 8, 220, 420 - 16));
}

} // namespace
