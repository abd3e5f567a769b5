// Our own windows stay out of every recorded frame, the first one included: cards over the
// area when the recording starts (over a program slow to answer exposures), a round window as
// the camera bubble, a card shown during the recording, one sliding in while it repaints,
// and a card hidden half-way, whose place then shows the program beneath.
#include "support/DriverProcess.h"
#include "support/E2ESession.h"
#include "support/TestPaths.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

QString lineValue(const QString& out, const QString& key) {
    const QRegularExpression line("^" + QRegularExpression::escape(key) + " (\\S+)$",
                                  QRegularExpression::MultilineOption);
    const auto m = line.match(out);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

TEST(RecordingLeftOutE2E, NoFrameHoldsAWindowOfOursLeftOut) {
    E2EOptions options;
    options.screen = {1280, 800};
    options.trayHost = false;
    E2ESession session(options);
    ASSERT_TRUE(session.ok()) << session.error().toStdString();
    session.xdotool({"mousemove", "1200", "780"});
    ASSERT_EQ(session.run("hsetroot", {"-solid", "#405060"}).exitCode, 0);
    // Another program's window fills the area; it answers exposures late, as on a machine
    // short of CPU (its event loop is busy 400 ms out of every 450).
    DriverProcess beneath("CaptureSourceDriver",
                          {"window", "80", "80", "700", "520", "#2060c0", "--stall", "400"},
                          session.environment());
    ASSERT_FALSE(beneath.line("painted").isEmpty());
    const auto run = session.run(TestPaths::driverDir() + "/driver_CaptureSourceDriver",
                                 {"leftout", "100", "100", "640", "480"}, 60000);
    const QString out = QString::fromUtf8(run.out);
    ASSERT_EQ(run.exitCode, 0) << out.toStdString() << run.err.toStdString();
    // A busy machine skips ticks: any number of frames will do, as long as none shows ours.
    EXPECT_GE(lineValue(out, "frames").toInt(), 1) << out.toStdString();
    EXPECT_EQ(lineValue(out, "magenta"), "0") << out.toStdString();
    EXPECT_EQ(lineValue(out, "first"), "-1") << out.toStdString();
    // Where the hidden card was, the program beneath shows, not a hole.
    EXPECT_EQ(lineValue(out, "under"), "32,96,192") << out.toStdString();
}
