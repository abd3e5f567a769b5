/*
 * Checks how the accelerator strings of a desktop become shortcuts, which three assignments count
 * as classic, and that a desktop without published keys yields an empty list.
 */
#include "hotkeys/SystemScreenshotShortcuts.h"

#include <gtest/gtest.h>

TEST(SystemScreenshotShortcutsTest, DesktopAcceleratorsBecomeShortcuts) {
    // Several spellings give the same flag, in upper or lower case: Primary, Ctrl and control are
    // 256, Super and Mod4 are 4096, Alt and Mod1 are 2048. So <Mod4><Mod1>F1 has 4096 + 2048 =
    // 6144. An unknown modifier rejects the whole string instead of being left out.
    const struct {
        const char* accelerator;
        std::optional<Shortcut> expected;
    } cases[] = {
        {"Print", Shortcut(105, 0)},
        {"<Shift>Print", Shortcut(105, Shortcut::shift)},
        {"<Alt>Print", Shortcut(105, Shortcut::option)},
        {"<Primary><Alt>4", Shortcut(21, 2304)},
        {"<Ctrl><Shift><Alt>R", Shortcut(15, 2816)},
        {"<control><shift>r", Shortcut(15, 768)},
        {"<Super>s", Shortcut(1, Shortcut::control)},
        {"<Mod4><Mod1>F1", Shortcut(122, 6144)},
        {"", std::nullopt},
        {"<Shift>", std::nullopt},
        {"<Shift", std::nullopt},
        {"<Hyper>a", std::nullopt},
        {"XF86Calculator", std::nullopt},
        {"<Super>nosuchkey", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SystemScreenshotShortcuts::parseAccelerator(c.accelerator), c.expected)
            << c.accelerator;
}

TEST(SystemScreenshotShortcutsTest, ClassicKeysArePrintWithShiftAndAlt) {
    const auto& classic = SystemScreenshotShortcuts::classicAssignments();
    // Fatal on purpose, since the lines below index the list.
    ASSERT_EQ(classic.size(), 3);
    EXPECT_EQ(classic[0].action, AppAction::captureFullscreen);
    EXPECT_EQ(classic[0].shortcut, Shortcut(105, 0));
    EXPECT_EQ(classic[1].action, AppAction::captureArea);
    EXPECT_EQ(classic[1].shortcut, Shortcut(105, 512));
    EXPECT_EQ(classic[2].action, AppAction::allInOne);
    EXPECT_EQ(classic[2].shortcut, Shortcut(105, 2048));
}

TEST(SystemScreenshotShortcutsTest, NoneWhenTheDesktopPublishesNone) {
    // The environment belongs to the whole process, so tests running later find this variable
    // unset.
    qputenv("XDG_CURRENT_DESKTOP", "openbox");
    EXPECT_TRUE(SystemScreenshotShortcuts::activeShortcuts().isEmpty());
    qunsetenv("XDG_CURRENT_DESKTOP");
    EXPECT_TRUE(SystemScreenshotShortcuts::activeShortcuts().isEmpty());
}
