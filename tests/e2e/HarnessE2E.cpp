// The pieces of the end-to-end harness that other tests lean on.
#include "support/E2ESession.h"

#include <gtest/gtest.h>

namespace {

// Starts sessions with different options and checks that the screen size, clipboard, audio sink,
// display and root folder they provide are real and separate.
TEST(HarnessE2E, DisplayClipboardAndAudioAreThere) {
    E2EOptions options;
    options.screen = QSize(1024, 640);
    options.trayHost = false;
    options.audio = true;
    E2ESession session(options);
    ASSERT_TRUE(session.ok()) << session.error().toStdString();
    EXPECT_TRUE(session.display().startsWith(':'));

    const auto geometry = session.xdotool({"getdisplaygeometry"});
    // The size comes from the X server itself, so it shows that `options.screen` took effect.
    EXPECT_EQ(geometry.out.trimmed(), "1024 640");

    ASSERT_TRUE(session.setClipboardText("hello"));
    EXPECT_EQ(session.clipboard().out, "hello");

    const auto sinks = session.run("pactl", {"list", "short", "sinks"});
    EXPECT_TRUE(sinks.out.contains("vistrel_null")) << sinks.err.toStdString();
}

TEST(HarnessE2E, TwoSessionsGetTheirOwnDisplays) {
    E2EOptions bare;
    bare.windowManager = false;
    bare.trayHost = false;
    // Both sessions are alive at once, so the second must find a display and root while the first
    // holds its own.
    E2ESession first(bare), second(bare);
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_NE(first.display(), second.display());
    EXPECT_NE(first.root(), second.root());
}

} // namespace
