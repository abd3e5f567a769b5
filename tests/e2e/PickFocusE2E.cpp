// The editor's "Pick from Screen" under openbox beside an xterm: the sampler holds the
// keyboard while it shows, and when it goes, after a pick on the xterm as after a
// cancelled pick, the editor has the keyboard focus again rather than the xterm.
#include "support/ChildProcess.h"
#include "support/DriverProcess.h"
#include "support/E2ESession.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

// Waits until the X input focus is on `window` (an X window id in decimal); the focus
// last seen when it is not within the timeout.
QString waitForFocus(const E2ESession& session, const QString& window, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    QString focus;
    do {
        focus = QString::fromUtf8(session.xdotool({"getwindowfocus"}).out).trimmed();
        if (focus == window)
            break;
    } while (clock.elapsed() < timeoutMs);
    return focus;
}

TEST(PickFocusE2E, TheEditorHasTheFocusAgainAfterAPickAndAfterACancel) {
    E2ESession session;
    ASSERT_TRUE(session.ok()) << session.error().toStdString();
    ChildProcess xterm;
    ASSERT_TRUE(xterm.start("xterm", {"-geometry", "40x16+900+160"}, session.environment()));
    ASSERT_EQ(
        session.run("xdotool", {"search", "--sync", "--onlyvisible", "--class", "xterm"}, 15000)
            .exitCode,
        0);

    DriverProcess driver("PickDriver", {}, session.environment());
    ASSERT_TRUE(driver.started());
    const QString window = driver.line("window ", 20000).section(' ', 1);
    ASSERT_FALSE(window.isEmpty()) << driver.output().toStdString();
    ASSERT_FALSE(driver.line("picking 1", 15000).isEmpty()) << driver.output().toStdString();

    // A pixel of the xterm: the window under the picked point is another program's.
    ASSERT_EQ(session.xdotool({"mousemove", "1000", "220"}).exitCode, 0);
    ASSERT_EQ(session.xdotool({"click", "1"}).exitCode, 0);
    ASSERT_TRUE(session.waitForEvent("annotate-color", 10000).has_value());
    ASSERT_FALSE(driver.line("picking 2", 15000).isEmpty()) << driver.output().toStdString();

    // The second pick is cancelled with Esc, the pointer still over the xterm.
    ASSERT_EQ(session.xdotool({"key", "Escape"}).exitCode, 0);
    ASSERT_FALSE(driver.line("done", 15000).isEmpty()) << driver.output().toStdString();
    EXPECT_EQ(waitForFocus(session, window, 5000), window);
}

} // namespace
