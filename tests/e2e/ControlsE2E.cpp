// The message panel and the self-timer countdown on a real X display.
#include "support/ChildProcess.h"
#include "support/E2ESession.h"
#include "support/TestPaths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QThread>
#include <gtest/gtest.h>

namespace {

class ControlsE2E : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.ok()) << session.error().toStdString();
        env = session.environment();
        env.insert("VISTREL_TEST_LOG", session.logPath());
    }

    bool startDriver(const QStringList& args) {
        return driver.start(TestPaths::driverDir() + "/driver_ControlsDriver", args, env);
    }

    // Waits until the driver printed a line starting with `prefix`; returns that line.
    QString waitForLine(const QString& prefix, int timeoutMs) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            output += QString::fromUtf8(driver.readOutput());
            for (const QString& line : output.split('\n'))
                if (line.startsWith(prefix))
                    return line;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(10);
        }
        return {};
    }

    E2ESession session{E2EOptions{true, {1280, 800}, false, false, false}};
    QProcessEnvironment env;
    ChildProcess driver;
    QString output;
};

TEST_F(ControlsE2E, MessageSitsAtTheTopCentreLetsClicksThroughAndGoes) {
    session.run("xdotool", {"mousemove", "640", "400"});
    ASSERT_TRUE(startDriver({"hud", "1.0"}));
    const auto hud = session.waitForEvent("hud", 10000);
    ASSERT_TRUE(hud.has_value()) << output.toStdString();
    const int x = hud->value("x").toInt(), y = hud->value("y").toInt();
    const int w = hud->value("width").toInt(), h = hud->value("height").toInt();
    EXPECT_NEAR(x + w / 2.0, 640, 2);
    EXPECT_EQ(y, 28);
    EXPECT_GT(h, 20);

    session.run("xdotool", {"mousemove", QString::number(x + w / 2), QString::number(y + h / 2),
                            "click", "1"});
    EXPECT_FALSE(waitForLine("clicked", 3000).isEmpty()) << "the click did not pass through";

    // Gone after its duration plus the fade (never before its duration; a busy machine may
    // take longer).
    const auto hidden = session.waitForEvent("hud-hidden", 30000);
    ASSERT_TRUE(hidden.has_value());
    const double shownFor = hidden->value("t").toDouble() - hud->value("t").toDouble();
    EXPECT_GE(shownFor, 1000);
}

TEST_F(ControlsE2E, CountdownRunsOutOrStopsOnEscape) {
    ASSERT_TRUE(startDriver({"countdown", "2"}));
    const QString done = waitForLine("done", 30000);
    ASSERT_FALSE(done.isEmpty()) << output.toStdString();
    EXPECT_GE(done.section(' ', 1).toInt(), 2000) << "never before its seconds";
    driver.waitForExit(30000);

    output.clear();
    const int opened = session.events("window-opened").size();
    ASSERT_TRUE(startDriver({"countdown", "3"}));
    ASSERT_FALSE(waitForLine("started", 5000).isEmpty());
    // The countdown logs its window once it watches for Escape.
    ASSERT_TRUE(session.waitForEvent("window-opened", 30000, {}, opened).has_value());
    session.run("xdotool", {"key", "Escape"});
    // Escape ends it at its next second, before its three seconds ran out.
    const QString cancelled = waitForLine("cancelled", 30000);
    ASSERT_FALSE(cancelled.isEmpty()) << output.toStdString();
    EXPECT_LT(cancelled.section(' ', 1).toInt(), 3000);
}

} // namespace
