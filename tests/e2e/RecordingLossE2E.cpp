// Recordings that end badly, in the running application under Xvfb: killed with SIGKILL
// while recording (each comes back at the next launch with its cursor track, decodes
// cleanly and has lost little), and recorded onto a file system that fills up (a warning
// while there is room, a stop with the reason when there is none, and the recording kept
// and finished at the next launch once there is room again).
#include "history/HistoryIndexFile.h"
#include "recording/core/CursorTrack.h"
#include "support/DriverProcess.h"
#include "support/E2ESession.h"
#include "support/X11Probe.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

class RecordingLossE2E : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.ok()) << session.error().toStdString();
        QDir().mkpath(QFileInfo(session.settingsFile()).path());
        QSettings settings(session.settingsFile(), QSettings::IniFormat);
        settings.setValue("recCountdown", 0);
        settings.setValue("onboardingCompleted", true);
        settings.sync();
        QDir().mkpath(library());
    }

    void TearDown() override {
        session.quitApp();
        if (mounted)
            ::umount2(QFile::encodeName(library()).constData(), MNT_DETACH);
    }

    void launch() { ASSERT_TRUE(session.launch()) << session.appOutput().toStdString(); }

    QString library() const { return session.dataHome() + "/Vistrel/History"; }
    QList<HistoryItem> items() const { return HistoryIndexFile(library() + "/index.json").read(); }

    void xdo(const QStringList& args) {
        EXPECT_EQ(session.xdotool(args).exitCode, 0) << args.join(' ').toStdString();
    }

    int count(const QString& name, const QString& key, const QString& value) const {
        return session.countEvents(name, key, value);
    }
    std::optional<QJsonObject> wait(const QString& name, const QString& key, const QString& value,
                                    int skip, int timeoutMs) const {
        return session.waitForEvent(name, key, value, skip, timeoutMs);
    }
    std::optional<QJsonObject> hud(const QString& title, int skip = 0, int timeoutMs = 60000) {
        return wait("hud", "title", title, skip, timeoutMs);
    }

    // Sends record-screen, clicks for the whole screen and presses Return in the setup bar;
    // true once the recorder's first frame is in (its segment-start event).
    bool startWholeScreen() {
        const int overlays = count("window-opened", "window", "selection-overlay");
        const int bars = count("window-opened", "window", "recording-setup");
        const int starts = count("recording-segment", "edge", "start");
        EXPECT_EQ(session.sendUrl("vistrel://record-screen").exitCode, 0);
        if (!wait("window-opened", "window", "selection-overlay", overlays, 10000))
            return false;
        QElapsedTimer clock;
        clock.start();
        while (X11Probe::inputFree(session.display()) && clock.elapsed() < 10000)
            QThread::msleep(20);
        xdo({"mousemove", "640", "400"});
        xdo({"click", "1"});
        const auto bar = wait("window-opened", "window", "recording-setup", bars, 10000);
        if (!bar || !session.waitForFocus(bar->value("windowID").toString()))
            return false;
        xdo({"key", "Return"});
        return wait("recording-segment", "edge", "start", starts, 15000).has_value();
    }

    // Moves the pointer to and fro for `ms` milliseconds of recording.
    void movePointerFor(qint64 ms) {
        QElapsedTimer clock;
        clock.start();
        for (int step = 0; clock.elapsed() < ms; ++step)
            xdo({"mousemove", QString::number(100 + (step * 37) % 1000),
                 QString::number(100 + (step * 53) % 600)});
    }

    // The screen, kept in VISTREL_SHOTS (a folder) when set.
    void shot(const QString& name) {
        const QString keep = qEnvironmentVariable("VISTREL_SHOTS");
        if (keep.isEmpty())
            return;
        const QString xwd = session.root() + "/" + name + ".xwd";
        QDir().mkpath(keep);
        if (session.run("xwd", {"-root", "-silent", "-out", xwd}).exitCode == 0)
            session.run("convert", {"xwd:" + xwd, "png:" + keep + "/" + name + ".png"});
    }

    // What a recovered recording is worth: ffmpeg's complaints while decoding every frame
    // (none expected) and its length.
    struct Decoded {
        QString errors;
        double seconds = 0;
    };
    Decoded decode(const QString& file) {
        const auto run =
            session.run("ffmpeg", {"-v", "error", "-i", file, "-f", "null", "-"}, 60000);
        const auto probe = session.run(
            "ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", file});
        const QString errors = QString::fromUtf8(run.err).trimmed() +
                               (run.exitCode == 0 ? QString() : QStringLiteral(" (exit code)"));
        // VISTREL_KEEP_FAILED names a folder that keeps a recording that did not decode.
        const QString keep = qEnvironmentVariable("VISTREL_KEEP_FAILED");
        if (!errors.isEmpty() && !keep.isEmpty())
            QFile::copy(file, keep + "/" + QFileInfo(file).fileName());
        return {errors, probe.out.trimmed().toDouble()};
    }

    // The recording item that is not among `known`; none when there is not exactly one.
    std::optional<HistoryItem> newItem(const QStringList& known) const {
        QList<HistoryItem> fresh;
        QElapsedTimer clock;
        clock.start();
        do {
            fresh.clear();
            for (const HistoryItem& item : items())
                if (!known.contains(item.fileName))
                    fresh.append(item);
            if (!fresh.isEmpty())
                break;
            QThread::msleep(50);
        } while (clock.elapsed() < 10000);
        return fresh.size() == 1 ? std::optional(fresh.first()) : std::nullopt;
    }

    E2ESession session;
    bool mounted = false;
};

} // namespace

// Trials: VISTREL_KILL_TRIALS (3 unless set; 30 by hand). Each records 3 to 8 s of a moving
// screen and pointer and is killed; the next launch recovers it.
TEST_F(RecordingLossE2E, KilledRecordingsComeBackWithTheirCursorTrack) {
    const int trials = std::max(1, qEnvironmentVariableIntValue("VISTREL_KILL_TRIALS") > 0
                                       ? qEnvironmentVariableIntValue("VISTREL_KILL_TRIALS")
                                       : 3);
    DriverProcess animation("CaptureSourceDriver",
                            {"window", "0", "0", "1280", "800", "#305070", "--animate"},
                            session.environment());
    ASSERT_FALSE(animation.line("shown").isEmpty());
    QRandomGenerator random(QRandomGenerator::global()->generate());
    QStringList known;
    QList<double> losses;
    launch();
    for (int trial = 1; trial <= trials; ++trial) {
        ASSERT_TRUE(startWholeScreen()) << "trial " << trial;
        // From the first frame (seen at most one poll late, so the loss is if anything
        // understated by that much) to the kill.
        QElapsedTimer recorded;
        recorded.start();
        movePointerFor(3000 + qint64(random.bounded(5000)));
        ASSERT_TRUE(session.killApp());
        const double wrote = double(recorded.elapsed()) / 1000;
        session.waitForAppExit(5000);

        launch();
        ASSERT_TRUE(hud("Recovered an interrupted recording", trial - 1))
            << "trial " << trial << "\n"
            << session.appOutput().toStdString();
        const auto item = newItem(known);
        ASSERT_TRUE(item) << "trial " << trial;
        known << item->fileName;
        const QString file = library() + "/" + item->fileName;
        const Decoded decoded = decode(file);
        const double lost = wrote - decoded.seconds;
        losses << lost;
        std::printf("trial %d: killed after %.2f s, recovered %.2f s, lost %.2f s\n", trial, wrote,
                    decoded.seconds, lost);
        EXPECT_TRUE(decoded.errors.isEmpty())
            << "trial " << trial << ": " << decoded.errors.toStdString();
        EXPECT_LE(lost, 1.5) << "trial " << trial;
        const auto track = CursorTrack::load(CursorTrack::fileFor(file));
        ASSERT_TRUE(track) << "trial " << trial << ": no cursor track";
        EXPECT_GT(track->samples.size(), 60) << "trial " << trial;
        EXPECT_LE(track->samples.last().t, decoded.seconds + 0.5) << "trial " << trial;
        EXPECT_GE(track->samples.last().t, decoded.seconds - 1.0) << "trial " << trial;
        EXPECT_TRUE(QDir(library()).entryList({"*.part*.mov", "*.cursor.journal"}).isEmpty());
    }
    std::sort(losses.begin(), losses.end());
    std::printf("%d trials: lost median %.2f s, most %.2f s\n", trials, losses[losses.size() / 2],
                losses.last());
}

// The test mounts a small file system of its own over the library folder: as root, or else
// run again in a user and mount namespace of its own, where an unprivileged user may mount
// one (where the kernel allows it).
TEST_F(RecordingLossE2E, AFillingDiskWarnsStopsWithTheReasonAndKeepsTheRecording) {
    mounted = ::mount("tmpfs", QFile::encodeName(library()).constData(), "tmpfs", 0,
                      "size=48m,mode=0700") == 0;
    const int mountError = errno;
    const bool inOwnNamespace = qEnvironmentVariableIsSet("VISTREL_OWN_MOUNT_NAMESPACE");
    if (!mounted && inOwnNamespace)
        FAIL() << "no small file system in a namespace that allows one: "
               << std::strerror(mountError);
    if (!mounted) {
        const QStringList unshare{"--user", "--map-root-user", "--mount"};
        const auto probe =
            session.run("unshare", unshare + QStringList{"mount", "-t", "tmpfs", "-o", "size=1m",
                                                         "tmpfs", session.root()});
        if (probe.exitCode != 0)
            GTEST_SKIP() << "a small file system needs root or a user namespace: "
                         << probe.err.trimmed().toStdString();
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        QProcess again;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VISTREL_OWN_MOUNT_NAMESPACE", "1");
        again.setProcessEnvironment(env);
        again.setProcessChannelMode(QProcess::ForwardedChannels);
        again.start("unshare",
                    unshare + QStringList{QCoreApplication::applicationFilePath(),
                                          QStringLiteral("--gtest_filter=%1.%2")
                                              .arg(test->test_suite_name(), test->name())});
        ASSERT_TRUE(again.waitForFinished(540000));
        EXPECT_EQ(again.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(again.exitCode(), 0) << "the run in its own namespace failed";
        return;
    }
    // Room for some seconds of a moving screen.
    const QByteArray filler = QFile::encodeName(library() + "/filler");
    {
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        const QByteArray block(1 << 16, 'x');
        off_t size = 0;
        while (::write(fd, block.constData(), size_t(block.size())) > 0)
            size += block.size();
        ASSERT_EQ(::ftruncate(fd, std::max<off_t>(0, size - (1 << 20))), 0);
        ::close(fd);
    }
    DriverProcess animation("CaptureSourceDriver",
                            {"window", "0", "0", "1280", "800", "#305070", "--animate"},
                            session.environment());
    ASSERT_FALSE(animation.line("shown").isEmpty());
    launch();
    ASSERT_TRUE(startWholeScreen()) << session.appOutput().toStdString();
    const auto low = hud("Disk space is running low", 0, 15000);
    ASSERT_TRUE(low) << "no warning while there was room";
    shot("disk-low");
    // The pointer moves, so that the cursor track has something to keep.
    QElapsedTimer clock;
    clock.start();
    std::optional<QJsonObject> stopped;
    while (!stopped && clock.elapsed() < 120000) {
        movePointerFor(200);
        stopped = session.waitForEvent("hud", 0, [](const QJsonObject& e) {
            return e.value("title").toString() == "Recording stopped";
        });
    }
    ASSERT_TRUE(stopped) << "the recording went on with the disk full";
    EXPECT_LT(low->value("t").toInteger(), stopped->value("t").toInteger());
    EXPECT_TRUE(stopped->value("detail").toString().startsWith("Not enough disk space in "))
        << stopped->value("detail").toString().toStdString();
    const auto unsaved = hud("Recording could not be saved", 0, 60000);
    ASSERT_TRUE(unsaved);
    shot("disk-full-unsaved");
    EXPECT_TRUE(unsaved->value("detail").toString().contains("kept"))
        << unsaved->value("detail").toString().toStdString();
    ASSERT_TRUE(wait("recording-state", "state", "idle", 0, 30000));
    EXPECT_FALSE(QDir(library()).entryList({"*.part*.mov"}).isEmpty()) << "the segments stay";

    // With room again, the next launch finishes it.
    session.quitApp();
    ASSERT_TRUE(QFile::remove(QString::fromLocal8Bit(filler)));
    launch();
    ASSERT_TRUE(hud("Recovered an interrupted recording"));
    const auto item = newItem({});
    ASSERT_TRUE(item);
    const Decoded decoded = decode(library() + "/" + item->fileName);
    EXPECT_TRUE(decoded.errors.isEmpty()) << decoded.errors.toStdString();
    EXPECT_GT(decoded.seconds, 0.5);
    EXPECT_TRUE(CursorTrack::load(CursorTrack::fileFor(library() + "/" + item->fileName)));
    std::printf("the full disk kept %.2f s of the recording\n", decoded.seconds);
}
