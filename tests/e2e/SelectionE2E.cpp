// The real selection overlay on a real X display, driven with xdotool.
#include "support/ChildProcess.h"
#include "support/E2ESession.h"
#include "support/TestPaths.h"
#include "support/X11Probe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Runs a separate driver process that shows the selection overlay, plays mouse and keyboard input
// into it and checks the one "result" line the driver prints. A test calls open(), sends input
// with drag() or xdo(), then calls result(), and may repeat the cycle within its session. The text
// read from the driver gathers in `output`, which both the line search and the failure messages
// use.
class SelectionE2E : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.ok()) << session.error().toStdString();
        env = session.environment();
    }

    // Starts the driver and waits until its overlay is up.
    void open(const QString& mode) {
        // Text kept from an earlier run would let waitForLine() return that run's "ready" or
        // "result" at once.
        output.clear();
        driver = std::make_unique<ChildProcess>();
        ASSERT_TRUE(driver->start(TestPaths::driverDir() + "/driver_SelectionDriver", {mode}, env));
        ASSERT_FALSE(waitForLine("ready", 10000).isEmpty()) << output.toStdString();
        // The overlay is up once it holds the keyboard and the pointer; events sent before
        // that would reach the window below.
        ASSERT_TRUE(session.waitForInputHeld()) << output.toStdString();
    }

    // Rescans everything gathered since open(), so a line that arrived during an earlier wait is
    // still found. Gives the first match, or an empty string on timeout.
    QString waitForLine(const QString& prefix, int timeoutMs) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            output += QString::fromUtf8(driver->readOutput());
            for (const QString& line : output.split('\n'))
                if (line.startsWith(prefix))
                    return line;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(10);
        }
        return {};
    }

    QString result() {
        const QString line = waitForLine("result", 8000);
        // Gives the driver up to 3 s to exit, so that a following input check or open() does not
        // meet it still running.
        driver->waitForExit(3000);
        return line;
    }

    void drag(int x, int y, int dx, int dy) {
        xdo({"mousemove", QString::number(x), QString::number(y)});
        xdo({"mousedown", "1"});
        // Moves in quarters: from (100, 120) by (200, 100) the pointer passes (150, 145), (200,
        // 170) and (250, 195) and ends exactly on (300, 220).
        for (int step = 1; step <= 4; ++step)
            xdo({"mousemove", QString::number(x + dx * step / 4),
                 QString::number(y + dy * step / 4)});
        xdo({"mouseup", "1"});
    }

    void xdo(const QStringList& args) {
        const auto r = session.xdotool(args);
        // A failed assertion leaves only this helper; the calling test carries on.
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }

    // Declared before `driver`, so it is destroyed after it and the display outlives the process
    // using it.
    E2ESession session{E2EOptions{true, {1280, 800}, true, false, false}};
    QProcessEnvironment env;
    std::unique_ptr<ChildProcess> driver;
    QString output;
};

TEST_F(SelectionE2E, DragReturnsTheAreaOnTheScreenAndHoldsInputMeanwhile) {
    open("area");
    EXPECT_FALSE(X11Probe::inputFree(session.display()))
        << "the overlay holds keyboard and pointer";
    drag(100, 120, 200, 100);
    const QString line = result();
    // The closing space ends the height, so 1000 would not pass as 100, and leaves room for
    // further fields.
    EXPECT_TRUE(line.startsWith("result area 100 120 200 100 ")) << output.toStdString();
    EXPECT_TRUE(X11Probe::inputFree(session.display())) << "and gives them back";
}

TEST_F(SelectionE2E, EscapeAndRightClickCancel) {
    open("area");
    xdo({"key", "Escape"});
    EXPECT_EQ(result(), "result cancelled") << output.toStdString();

    open("area");
    xdo({"mousemove", "400", "300"});
    xdo({"click", "3"});
    EXPECT_EQ(result(), "result cancelled") << output.toStdString();
}

TEST_F(SelectionE2E, AllInOneReturnTakesTheAreaAndNextTimeTheRestoredOne) {
    open("allinone");
    drag(300, 200, 200, 100);
    xdo({"key", "Return"});
    const QString first = result();
    EXPECT_TRUE(first.startsWith("result allInOne screenshot 300 200 200 100 "))
        << output.toStdString();

    // A new process with no drag: the area has to outlast the first driver for the lines to match.
    open("allinone");
    xdo({"key", "Return"});
    const QString second = result();
    EXPECT_EQ(second, first) << output.toStdString();
}

} // namespace
