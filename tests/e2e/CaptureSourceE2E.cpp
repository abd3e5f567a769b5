// The capture sources of a screen recording on a real X display and PulseAudio, run by the
// capture source driver: frame counts on a moving and a still screen, the drawn pointer and
// a change of its image, our own windows left out, both sounds with their host times, and the
// device lists.
#include "support/ChildProcess.h"
#include "support/DriverProcess.h"
#include "support/E2ESession.h"
#include "support/TestPaths.h"

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <tuple>

namespace {

QString driver() {
    return TestPaths::driverDir() + "/driver_CaptureSourceDriver";
}

E2EOptions fullHD(bool audio = false) {
    E2EOptions options;
    options.screen = {1920, 1080};
    options.trayHost = false;
    options.audio = audio;
    return options;
}

// The number after `key ` on its own line of `out`, or -1.
double value(const QString& out, const QString& key) {
    const QRegularExpression line("^" + QRegularExpression::escape(key) + " (\\S+)$",
                                  QRegularExpression::MultilineOption);
    const auto m = line.match(out);
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

// `key=value` of one line of the audio report.
double field(const QString& line, const QString& key) {
    const auto m = QRegularExpression(key + "=(-?[0-9]+(?:\\.[0-9]+)?)").match(line);
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

QString lineStarting(const QString& out, const QString& prefix) {
    for (const QString& line : out.split('\n'))
        if (line.startsWith(prefix))
            return line;
    return {};
}

} // namespace

TEST(CaptureSourceE2E, FramesFollowTheScreenAndThePointer) {
    E2ESession session{fullHD()};
    ASSERT_TRUE(session.ok()) << session.error().toStdString();
    const QStringList area{"100", "100", "641", "481"};

    {
        // Another program animates a window inside the area.
        DriverProcess animated("CaptureSourceDriver",
                               {"window", "150", "150", "300", "200", "#2060c0", "--animate"},
                               session.environment());
        ASSERT_FALSE(animated.line("shown").isEmpty());
        const auto run = session.run(
            driver(), QStringList{"frames"} + area + QStringList{"30", "5", "--no-cursor"}, 30000);
        const QString out = QString::fromUtf8(run.out);
        EXPECT_TRUE(out.contains("size 640x480")) << out.toStdString();
        // 30 fps for 5 s; a loaded machine misses ticks (they are skipped, never caught up), so
        // only a real fault (no frames while the window moves, or frames made up) fails here.
        // The rate itself is measured in bench/.
        EXPECT_GE(value(out, "complete"), 100) << out.toStdString();
        // At most one frame a tick over the time the source really ran, plus the first.
        EXPECT_LE(value(out, "complete"), 30 * std::max(5.0, value(out, "seconds")) + 5)
            << out.toStdString();
        EXPECT_EQ(value(out, "composed"), 0);
    }

    // A still screen: the first tick is complete, the rest are idle.
    session.xdotool({"mousemove", "1500", "900"});
    const auto still = session.run(
        driver(), QStringList{"frames"} + area + QStringList{"30", "2", "--no-cursor"}, 30000);
    const QString stillOut = QString::fromUtf8(still.out);
    EXPECT_EQ(value(stillOut, "complete"), 1) << stillOut.toStdString();
    EXPECT_GE(value(stillOut, "idle"), 30) << stillOut.toStdString();

    // The pointer is drawn at its place when asked for.
    QTemporaryDir dir;
    session.xdotool({"mousemove", "300", "300"});
    const QString on = dir.filePath("on.png"), off = dir.filePath("off.png");
    session.run(driver(), QStringList{"frames"} + area + QStringList{"30", "0.5", "--save", on},
                30000);
    session.run(driver(),
                QStringList{"frames"} + area +
                    QStringList{"30", "0.5", "--no-cursor", "--save", off},
                30000);
    const QImage withCursor(on), without(off);
    ASSERT_FALSE(withCursor.isNull());
    ASSERT_EQ(withCursor.size(), without.size());
    int differing = 0;
    for (int y = 195; y < 215; ++y)
        for (int x = 195; x < 215; ++x)
            differing += withCursor.pixel(x, y) != without.pixel(x, y);
    EXPECT_GT(differing, 10);
}

TEST(CaptureSourceE2E, TheDrawnCursorFollowsACursorChange) {
    E2ESession session{fullHD()};
    ASSERT_TRUE(session.ok()) << session.error().toStdString();
    // The pointer rests inside the area; once the first frame is in, the driver shows another
    // cursor there (nothing else is drawn) and records until a later frame.
    session.xdotool({"mousemove", "300", "300"});
    const auto run = session.run(driver(), {"cursor", "100", "100", "641", "481"}, 90000);
    const QString out = QString::fromUtf8(run.out);
    ASSERT_EQ(run.exitCode, 0) << out.toStdString();
    EXPECT_GT(value(out, "cursor differing"), 20) << out.toStdString();
}

TEST(CaptureSourceE2E, BadAreasAndMissingDisplaysFailWithOneLine) {
    E2ESession session{fullHD()};
    ASSERT_TRUE(session.ok()) << session.error().toStdString();
    struct Case {
        QStringList args;
        QString line;
    } cases[] = {
        {{"frames", "1910", "100", "100", "100", "30", "1"}, "error Nothing was selected."},
        {{"frames", "100", "100", "641", "481", "30", "1", "--output", "123456"},
         "error That display is no longer available."},
    };
    for (const Case& c : cases) {
        const auto run = session.run(driver(), c.args, 30000);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(QString::fromUtf8(run.out).contains(c.line)) << run.out.toStdString();
    }

    QProcessEnvironment noDisplay = session.environment();
    noDisplay.remove("DISPLAY");
    const auto run =
        session.run(driver(), {"frames", "0", "0", "100", "100", "30", "1"}, 30000, noDisplay);
    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(run.exitCode, 2);
    const QString out = QString::fromUtf8(run.out).trimmed();
    EXPECT_EQ(out, "error Vistrel needs an X11 display, and DISPLAY is not set.");
}

TEST(CaptureSourceE2E, OurWindowsStayOutOfTheFrames) {
    E2ESession session{fullHD()};
    ASSERT_TRUE(session.ok()) << session.error().toStdString();
    session.xdotool({"mousemove", "1500", "900"});
    // A desktop picture, as a wallpaper setter leaves it (the composed frames draw it).
    ASSERT_EQ(session.run("hsetroot", {"-solid", "#405060"}).exitCode, 0);
    // Another program's window lies beneath our tool window.
    DriverProcess beneath("CaptureSourceDriver", {"window", "150", "150", "400", "300", "#2060c0"},
                          session.environment());
    ASSERT_FALSE(beneath.line("shown").isEmpty());
    const auto run = session.run(driver(), {"own", "100", "100", "641", "481"}, 60000);
    const QString out = QString::fromUtf8(run.out);
    ASSERT_EQ(run.exitCode, 0) << out.toStdString();
    // Composed while ours overlap, the root as it is once they are gone.
    QStringList composed;
    for (const QString& line : out.split('\n'))
        if (line.startsWith("composed "))
            composed << line;
    EXPECT_EQ(composed, QStringList({"composed 1", "composed 0"})) << out.toStdString();
    // Without our windows the picture is the same as with them.
    EXPECT_LT(value(out, "differing"), 0.001) << out.toStdString();
    EXPECT_TRUE(out.contains("tool 32,96,192")) << out.toStdString();
    EXPECT_TRUE(out.contains("included 0,255,0")) << out.toStdString();
}

TEST(CaptureSourceE2E, SystemAudioAndMicrophoneOnTheHostClock) {
    E2ESession session{fullHD(true)};
    ASSERT_TRUE(session.ok()) << session.error().toStdString();
    // A second null sink whose monitor, remapped, is the default input "testmic".
    for (const QStringList& args :
         {QStringList{"load-module", "module-null-sink", "sink_name=micsink"},
          QStringList{"load-module", "module-remap-source", "master=micsink.monitor",
                      "source_name=testmic"},
          QStringList{"set-default-source", "testmic"}}) {
        const auto result = session.run("pactl", args);
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    }

    const auto devices = session.run(driver(), {"devices"}, 30000);
    const QString listed = QString::fromUtf8(devices.out);
    EXPECT_TRUE(listed.contains("microphone testmic\n")) << listed.toStdString();
    EXPECT_FALSE(listed.contains(".monitor")) << listed.toStdString();
    EXPECT_FALSE(listed.contains("camera ")) << listed.toStdString();
    EXPECT_TRUE(listed.contains("access video 0")) << listed.toStdString();

    ChildProcess low, high;
    const QString log = session.root() + "/players.log";
    for (auto [process, frequency, sink] :
         {std::tuple{&low, "440", "vistrel_null"}, std::tuple{&high, "880", "micsink"}})
        ASSERT_TRUE(
            process->start("ffmpeg",
                           {"-hide_banner", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
                            QStringLiteral("sine=frequency=%1:sample_rate=48000").arg(frequency),
                            "-t", "60", "-f", "pulse", "-device", sink, "tone"},
                           session.environment(), log));
    ASSERT_TRUE(session.waitForSoundStreams(2));

    const auto run = session.run(driver(), {"audio", "20"}, 60000);
    low.stop();
    high.stop();
    const QString out = QString::fromUtf8(run.out);
    const QString system = lineStarting(out, "system ");
    const QString microphone = lineStarting(out, "microphone ");
    ASSERT_FALSE(system.isEmpty()) << out.toStdString();
    ASSERT_FALSE(microphone.isEmpty()) << out.toStdString();
    EXPECT_EQ(field(system, "rate"), 48000);
    EXPECT_EQ(field(system, "channels"), 2);
    EXPECT_EQ(field(microphone, "rate"), 48000);
    EXPECT_EQ(field(microphone, "channels"), 1);
    // Each tone reaches its own source.
    EXPECT_GT(field(system, "f440"), 0.5) << system.toStdString();
    EXPECT_LT(field(system, "f880"), 0.1) << system.toStdString();
    EXPECT_GT(field(microphone, "f880"), 0.5) << microphone.toStdString();
    EXPECT_LT(field(microphone, "f440"), 0.1) << microphone.toStdString();
    // Host times stay close to the host clock when the buffers arrive, from the first
    // seconds to the last (no drift), and are never ahead of it.
    for (const QString& line : {system, microphone}) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_GT(field(line, "lag"), -0.05);
        EXPECT_LT(std::abs(field(line, "first")), 0.05);
        EXPECT_LT(std::abs(field(line, "last")), 0.05);
    }
}
