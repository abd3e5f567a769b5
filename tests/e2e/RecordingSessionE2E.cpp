// Screen recordings in the running application under Xvfb with a PulseAudio null sink: the
// record actions by URL, the whole screen chosen with a click and started with Return; then
// a finished recording, a GIF, a crash and its recovery, pauses, discarding, an empty
// recording, a failed start and the start shortcut.
#include "history/HistoryIndexFile.h"
#include "recording/core/CursorTrack.h"
#include "support/DriverProcess.h"
#include "support/E2ESession.h"
#include "support/TestPaths.h"
#include "support/X11Probe.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSettings>
#include <QThread>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

E2EOptions withAudio() {
    E2EOptions options;
    options.audio = true;
    return options;
}

class RecordingSessionE2E : public ::testing::Test {
protected:
    RecordingSessionE2E()
        : session(withAudio()) {}

    void SetUp() override {
        ASSERT_TRUE(session.ok()) << session.error().toStdString();
        QDir().mkpath(QFileInfo(session.settingsFile()).path());
        QSettings settings(session.settingsFile(), QSettings::IniFormat);
        settings.setValue("recCountdown", 0);
        settings.setValue("onboardingCompleted", true);
        settings.sync();
    }

    void launch() { ASSERT_TRUE(session.launch()) << session.appOutput().toStdString(); }

    void setSetting(const QString& key, const QVariant& value) {
        QSettings settings(session.settingsFile(), QSettings::IniFormat);
        settings.setValue(key, value);
        settings.sync();
    }

    QString library() const { return session.dataHome() + "/Vistrel/History"; }
    QList<HistoryItem> items() const { return HistoryIndexFile(library() + "/index.json").read(); }
    // The library items once the index holds `count` of them (it is written in the
    // background after the message); what it holds after 10 s otherwise.
    QList<HistoryItem> itemsOnceThere(qsizetype count) const {
        QElapsedTimer clock;
        clock.start();
        QList<HistoryItem> all = items();
        while (all.size() < count && clock.elapsed() < 10000) {
            QThread::msleep(100);
            all = items();
        }
        return all;
    }
    QStringList filesOf(const QString& file) const {
        return QDir(library()).entryList({QFileInfo(file).completeBaseName() + ".*"},
                                         QDir::Files | QDir::Hidden);
    }
    // Waits until no file of the recording `file` is left.
    bool filesGone(const QString& file) const {
        QElapsedTimer clock;
        clock.start();
        while (!filesOf(file).isEmpty()) {
            if (clock.elapsed() > 10000)
                return false;
            QThread::msleep(20);
        }
        return true;
    }
    QStringList segments() const { return QDir(library()).entryList({"*.part*.mov"}, QDir::Files); }

    void xdo(const QStringList& args) {
        EXPECT_EQ(session.xdotool(args).exitCode, 0) << args.join(' ').toStdString();
    }

    std::optional<QJsonObject> hud(const QString& title, int timeoutMs = 30000) {
        return session.waitForEvent("hud", timeoutMs, [title](const QJsonObject& e) {
            return e.value("title").toString() == title;
        });
    }

    // The recording-state events so far, in order.
    QStringList states() const {
        QStringList list;
        for (const QJsonObject& e : session.events("recording-state"))
            list << e.value("state").toString();
        return list;
    }

    int count(const QString& name, const QString& key, const QString& value) const {
        return session.countEvents(name, key, value);
    }
    std::optional<QJsonObject> wait(const QString& name, const QString& key, const QString& value,
                                    int skip, int timeoutMs) const {
        return session.waitForEvent(name, key, value, skip, timeoutMs);
    }

    // Sends `url`, clicks for the whole screen and presses Return in the setup bar; the file
    // of the recording once it records, or empty. `returnAt` starts at the Return.
    QString startWholeScreen(const QString& url, QElapsedTimer* returnAt = nullptr,
                             int recordingTimeoutMs = 15000) {
        const int overlays = count("window-opened", "window", "selection-overlay");
        const int bars = count("window-opened", "window", "recording-setup");
        const int recordings = count("recording-state", "state", "recording");
        EXPECT_EQ(session.sendUrl(url).exitCode, 0);
        if (!wait("window-opened", "window", "selection-overlay", overlays, 10000)) {
            ADD_FAILURE() << "no selection overlay";
            return {};
        }
        if (!waitForOverlayInput())
            return {};
        xdo({"mousemove", "640", "400"});
        xdo({"click", "1"});
        if (!returnInSetupBar(bars, returnAt))
            return {};
        const QString file = recordingFile(recordings, recordingTimeoutMs);
        if (file.isEmpty())
            ADD_FAILURE() << "no recording after Return";
        return file;
    }

    // Opens the all-in-one overlay by URL, drags over `area` and clicks the bar's record
    // button; true once Return was pressed in the recording setup bar that follows.
    bool recordFromTheBar(const QRect& area) {
        const int overlays = count("window-opened", "window", "selection-overlay");
        const int bars = count("window-opened", "window", "all-in-one-bar");
        const int setups = count("window-opened", "window", "recording-setup");
        EXPECT_EQ(session.sendUrl("vistrel://all-in-one").exitCode, 0);
        if (!wait("window-opened", "window", "selection-overlay", overlays, 10000))
            return false;
        if (!waitForOverlayInput())
            return false;
        xdo({"mousemove", QString::number(area.x()), QString::number(area.y())});
        xdo({"mousedown", "1"});
        for (int step = 1; step <= 4; ++step)
            xdo({"mousemove", QString::number(area.x() + area.width() * step / 4),
                 QString::number(area.y() + area.height() * step / 4)});
        xdo({"mouseup", "1"});
        const auto bar = wait("window-opened", "window", "all-in-one-bar", bars, 10000);
        if (!bar)
            return false;
        QThread::msleep(300);
        xdo({"mousemove", QString::number(bar->value("recordX").toInt()),
             QString::number(bar->value("recordY").toInt())});
        xdo({"click", "1"});
        return returnInSetupBar(setups);
    }

    // The clicks, drags and keys go to the selection overlay (or a menu) once it holds the
    // keyboard and the pointer.
    bool waitForOverlayInput() {
        if (session.waitForInputHeld(true, 30000))
            return true;
        ADD_FAILURE() << "the keyboard and pointer were never held";
        return false;
    }

    // Presses Return in the recording setup bar once it has the focus (`bars` earlier ones
    // not counted); `returnAt` starts at the Return.
    bool returnInSetupBar(int bars, QElapsedTimer* returnAt = nullptr) {
        const auto bar = wait("window-opened", "window", "recording-setup", bars, 10000);
        if (!bar) {
            ADD_FAILURE() << "no recording setup bar";
            return false;
        }
        if (!session.waitForFocus(bar->value("windowID").toString(), 30000)) {
            ADD_FAILURE()
                << "the setup bar " << bar->value("windowID").toString().toStdString()
                << " never had the focus; it is in "
                << session.xdotool({"getwindowfocus", "getwindowname"}).out.trimmed().toStdString();
            return false;
        }
        if (returnAt)
            returnAt->start();
        xdo({"key", "Return"});
        return true;
    }

    // The file of the recording once it records (`recordings` earlier ones not counted), or
    // empty.
    QString recordingFile(int recordings, int timeoutMs = 15000) {
        const auto recording = wait("recording-state", "state", "recording", recordings, timeoutMs);
        return recording ? library() + "/" + recording->value("file").toString() : QString();
    }

    bool waitIdle(int timeoutMs = 60000) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            const QStringList s = states();
            if (!s.isEmpty() && s.last() == "idle")
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    // The seconds the recorder recorded so far and in how many spans: each segment runs from
    // its first frame to the moment its pause or stop was asked for, both logged by the
    // recorder on the clock its frames are stamped with.
    std::pair<double, int> recordedSpans() const {
        double recorded = 0;
        int spans = 0;
        std::optional<double> since;
        for (const QJsonObject& e : session.events("recording-segment")) {
            if (e.value("edge") == "start") {
                since = e.value("host").toDouble();
            } else if (since) {
                recorded += e.value("host").toDouble() - *since;
                since.reset();
                ++spans;
            }
        }
        return {recorded, spans};
    }

    E2ESession session;
};

double probeDuration(const E2ESession& session, const QString& file) {
    const auto probe = session.run(
        "ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", file});
    return probe.out.trimmed().toDouble();
}

} // namespace

TEST_F(RecordingSessionE2E, ARecordingOfTheWholeScreenBecomesALibraryItem) {
    launch();
    const QString file = startWholeScreen("vistrel://record-screen");
    ASSERT_FALSE(file.isEmpty()) << session.appOutput().toStdString();
    QThread::msleep(4000);
    EXPECT_EQ(session.sendUrl("vistrel://stop-recording").exitCode, 0);
    ASSERT_TRUE(hud("Recording ready", 60000)) << session.appOutput().toStdString();
    EXPECT_TRUE(session.waitForEvent("card-shown", 10000));
    ASSERT_TRUE(waitIdle());

    const QList<HistoryItem> all = itemsOnceThere(1);
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].kind, CaptureKind::recording);
    EXPECT_EQ(all[0].fileName, QFileInfo(file).fileName());
    ASSERT_TRUE(all[0].duration);
    EXPECT_GT(*all[0].duration, 3.0);
    EXPECT_EQ(QDir(library()).entryList({"*.cursor.json"}, QDir::Files).size(), 1);
    EXPECT_TRUE(segments().isEmpty());
    EXPECT_EQ(states(), QStringList({"preparing", "recording", "finishing", "idle"}));
}

TEST_F(RecordingSessionE2E, AGIFRecordingKeepsItsVideoAndTheGIFsOwnSize) {
    launch();
    const QString file = startWholeScreen("vistrel://record-g-i-f");
    ASSERT_FALSE(file.isEmpty()) << session.appOutput().toStdString();
    QThread::msleep(4000);
    EXPECT_EQ(session.sendUrl("vistrel://stop-recording").exitCode, 0);
    ASSERT_TRUE(hud("GIF ready", 120000)) << session.appOutput().toStdString();
    ASSERT_TRUE(waitIdle());

    const QList<HistoryItem> all = itemsOnceThere(1);
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].kind, CaptureKind::gif);
    ASSERT_TRUE(all[0].sourceFileName);
    EXPECT_TRUE(all[0].sourceFileName->endsWith(".mp4"));
    const QString gif = library() + "/" + all[0].fileName;
    const auto frames = session.run(
        "ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                    "stream=nb_read_frames,width", "-of", "csv=p=0", gif});
    const QStringList fields = QString::fromUtf8(frames.out).trimmed().split(',');
    ASSERT_EQ(fields.size(), 2) << frames.out.toStdString();
    EXPECT_EQ(all[0].pixelWidth, fields[0].toInt()) << "the GIF's own width (800 at most)";
    EXPECT_EQ(fields[0].toInt(), 800);
    // 15 frames a second of what was recorded (the wall clock of a busy machine says less).
    // On a still screen the video ends with the last repeat of its last frame, which the
    // recorder makes every half second.
    const double recorded = recordedSpans().first;
    EXPECT_LE(fields[1].toInt(), recorded * 15 + 2);
    EXPECT_GE(fields[1].toInt(), (recorded - 0.6) * 15);
}

TEST_F(RecordingSessionE2E, ARecordingCutShortByACrashIsRecoveredAtTheNextLaunch) {
    launch();
    const QString file = startWholeScreen("vistrel://record-screen");
    ASSERT_FALSE(file.isEmpty()) << session.appOutput().toStdString();
    QThread::msleep(5000);
    // Killed as a crash would end it: the application of this session, found by its log.
    ASSERT_TRUE(session.killApp());
    session.waitForAppExit(5000);
    EXPECT_FALSE(segments().isEmpty()) << "the crash left its segments";
    launch();
    ASSERT_TRUE(hud("Recovered an interrupted recording", 60000))
        << session.appOutput().toStdString();
    const QList<HistoryItem> all = itemsOnceThere(1);
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].kind, CaptureKind::recording);
    ASSERT_TRUE(all[0].duration);
    EXPECT_GE(*all[0].duration, 3.0);
    EXPECT_TRUE(segments().isEmpty());
}

TEST_F(RecordingSessionE2E, PausesAreLeftOutOfTheVideoAndItsCursorTrack) {
    // A screen that changes all the time, so that every segment runs to its pause.
    DriverProcess animation("CaptureSourceDriver",
                            {"window", "0", "0", "1280", "800", "#305070", "--animate"},
                            session.environment());
    ASSERT_FALSE(animation.line("shown").isEmpty());
    launch();
    xdo({"mousemove", "100", "100"});
    const QString file = startWholeScreen("vistrel://record-screen");
    ASSERT_FALSE(file.isEmpty()) << session.appOutput().toStdString();
    xdo({"mousemove", "200", "200"});
    QThread::msleep(2000);
    EXPECT_EQ(session.sendUrl("vistrel://pause-recording").exitCode, 0);
    ASSERT_TRUE(wait("recording-state", "state", "paused", 0, 10000));
    // Where the pointer goes during the pause must never show in the track.
    xdo({"mousemove", "1270", "790"});
    QThread::msleep(2000);
    xdo({"mousemove", "300", "300"}); // done once xdotool returns: it syncs with the server
    EXPECT_EQ(session.sendUrl("vistrel://pause-recording").exitCode, 0);
    ASSERT_TRUE(wait("recording-state", "state", "recording", 1, 10000));
    QThread::msleep(2000);
    EXPECT_EQ(session.sendUrl("vistrel://stop-recording").exitCode, 0);
    ASSERT_TRUE(hud("Recording ready", 60000));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(states(),
              QStringList({"preparing", "recording", "paused", "recording", "finishing", "idle"}));
    // What was recorded: the video holds that much, however late a busy machine ends a
    // segment or starts the next.
    const auto [recorded, spans] = recordedSpans();
    EXPECT_EQ(spans, 2);
    EXPECT_NEAR(probeDuration(session, file), recorded, 0.3);

    const auto track = CursorTrack::load(
        QFileInfo(file).dir().filePath(QFileInfo(file).completeBaseName() + ".cursor.json"));
    ASSERT_TRUE(track);
    ASSERT_FALSE(track->samples.isEmpty());
    for (const CursorTrack::Sample& s : track->samples)
        EXPECT_LT(s.x, 0.9) << "a sample from the pause at " << s.t;

    // Ten pause actions within a second, then a stop: one more item, nothing left over.
    const QString second = startWholeScreen("vistrel://record-screen");
    ASSERT_FALSE(second.isEmpty());
    QThread::msleep(1000);
    for (int i = 0; i < 10; ++i) {
        session.sendUrl("vistrel://pause-recording");
        QThread::msleep(60);
    }
    EXPECT_EQ(session.sendUrl("vistrel://stop-recording").exitCode, 0);
    ASSERT_TRUE(session.waitForEvent(
        "hud", 60000,
        [](const QJsonObject& e) {
            return e.value("title") == "Recording ready" ||
                   e.value("title") == "Recording was empty";
        },
        1));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(itemsOnceThere(2).size(), 2);
    EXPECT_TRUE(segments().isEmpty());
}

TEST_F(RecordingSessionE2E, DiscardedAndEmptyRecordingsLeaveNothingBehind) {
    launch();
    const auto item = session.waitForEvent("status-item", 15000);
    ASSERT_TRUE(item);
    const int x = item->value("x").toInt() + item->value("width").toInt() / 2;
    const int y = item->value("y").toInt() + item->value("height").toInt() / 2;
    ASSERT_GT(item->value("width").toInt(), 0) << "the tray host did not embed the icon";

    const QString discarded = startWholeScreen("vistrel://record-screen");
    ASSERT_FALSE(discarded.isEmpty()) << session.appOutput().toStdString();
    QThread::msleep(1500);
    // The status item's recording menu discards (a right click opens it; the window
    // manager keeps Alt-clicks for itself).
    xdo({"mousemove", QString::number(x), QString::number(y)});
    xdo({"click", "3"});
    ASSERT_TRUE(session.waitForEvent("recording-menu", 30000));
    ASSERT_TRUE(waitForOverlayInput()); // the menu takes the keyboard once it is up
    xdo({"key", "Down", "Down", "Down", "Return"});
    ASSERT_TRUE(hud("Recording discarded")) << [&] {
        QStringList lines;
        for (const QJsonObject& e : session.events())
            lines << QString::fromUtf8(QJsonDocument(e).toJson(QJsonDocument::Compact));
        return lines.join('\n').toStdString();
    }();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(filesGone(discarded)) << filesOf(discarded).join(' ').toStdString();

    // Stopped 0.1 s in: empty, and no file of it stays. On a busy machine the recorder may
    // already hold more than the empty length when the stop arrives; then the recording is
    // kept, and its video must really be longer than that.
    const QString empty = startWholeScreen("vistrel://record-screen");
    ASSERT_FALSE(empty.isEmpty());
    QThread::msleep(100);
    EXPECT_EQ(session.sendUrl("vistrel://stop-recording").exitCode, 0);
    ASSERT_TRUE(waitIdle());
    if (hud("Recording was empty", 5000)) {
        EXPECT_TRUE(filesGone(empty)) << filesOf(empty).join(' ').toStdString();
        EXPECT_TRUE(items().isEmpty());
    } else {
        ASSERT_TRUE(hud("Recording ready", 30000));
        const double seconds = probeDuration(session, empty);
        EXPECT_GT(seconds, 0.2) << "kept, though no longer than the empty length";
        std::printf("the stop came late: a recording of %.2f s, kept\n", seconds);
    }

    // Nothing of either comes back at the next launch.
    session.quitApp();
    const int recoveries = session.events("recovery-done").size();
    launch();
    const auto recovery = session.waitForEvent("recovery-done", 30000, {}, recoveries);
    ASSERT_TRUE(recovery);
    EXPECT_EQ(recovery->value("recovered").toInt(), 0);
    EXPECT_FALSE(hud("Recovered an interrupted recording", 100));
    for (const HistoryItem& item : items())
        EXPECT_NE(item.fileName, QFileInfo(discarded).fileName());
}

TEST_F(RecordingSessionE2E, TheStartShortcutRunsAndIsStoppedAfterFiveSeconds) {
    const QString folder = session.configHome() + "/Vistrel/shortcuts";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString marker = session.root() + "/shortcut-ran";
    const QString nap = session.root() + "/nap";
    QFile::copy("/bin/sleep", nap);
    const auto script = [](const QString& path, const QString& body) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(("#!/bin/sh\n" + body + "\n").toUtf8());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    script(folder + "/Before Recording", "touch '" + marker + "'\n'" + nap + "' 30 &\nwait");
    // Names that would leave the folder or read as options run nothing.
    const QString outside = session.root() + "/outside-ran";
    script(session.configHome() + "/Vistrel/x", "touch '" + outside + "'");
    script(folder + "/-x", "touch '" + outside + "'");
    setSetting("recStartShortcutName", "Before Recording");
    launch();

    QElapsedTimer returned;
    const QString file = startWholeScreen("vistrel://record-screen", &returned, 60000);
    ASSERT_FALSE(file.isEmpty()) << session.appOutput().toStdString();
    // The script would nap for 30 s: the start goes on after five (plus the time a loaded
    // machine takes to start recording), well before the nap ends.
    EXPECT_LT(returned.elapsed(), 30000);
    EXPECT_GE(returned.elapsed(), 4900) << "the shortcut's five seconds";
    EXPECT_TRUE(QFileInfo::exists(marker));
    // The script's child went with it.
    bool napping = false;
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile cmdline("/proc/" + pid + "/cmdline");
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().startsWith(nap.toUtf8()))
            napping = true;
    }
    EXPECT_FALSE(napping);
    EXPECT_EQ(session.sendUrl("vistrel://stop-recording").exitCode, 0);
    ASSERT_TRUE(waitIdle());

    for (const char* name : {"../x", "-x"}) {
        session.quitApp();
        setSetting("recStartShortcutName", name);
        launch();
        ASSERT_FALSE(startWholeScreen("vistrel://record-screen").isEmpty()) << name;
        EXPECT_EQ(session.sendUrl("vistrel://stop-recording").exitCode, 0);
        ASSERT_TRUE(waitIdle());
        EXPECT_FALSE(QFileInfo::exists(outside)) << name;
    }
}

TEST_F(RecordingSessionE2E, AStudioRecordingWithCameraWritesACameraFileAndHidesTheBubble) {
    ASSERT_EQ(session.run("hsetroot", {"-solid", "#2060c0"}).exitCode, 0);
    const QString folder = session.root() + "/library";
    const auto result = session.run(TestPaths::driverDir() + "/driver_SessionDriver",
                                    {"studio", folder, "3"}, 120000);
    const QString out = QString::fromUtf8(result.out);
    ASSERT_TRUE(out.contains("\nidle") || out.startsWith("idle"))
        << out.toStdString() << result.err.toStdString();
    const auto studio = QRegularExpression("studio (\\S+\\.mp4)").match(out);
    ASSERT_TRUE(studio.hasMatch()) << out.toStdString();
    const QString video = studio.captured(1);
    EXPECT_EQ(QFileInfo(video).path(), folder);
    const QString base = QFileInfo(video).dir().filePath(QFileInfo(video).completeBaseName());
    EXPECT_TRUE(QFileInfo::exists(base + ".camera.mp4")) << out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(base + ".camera-raw.mp4"));
    EXPECT_GT(probeDuration(session, base + ".camera.mp4"), 1.5);

    const auto bubble = QRegularExpression("bubble (\\d+) (\\d+) (\\d+) (\\d+)").match(out);
    ASSERT_TRUE(bubble.hasMatch()) << out.toStdString();
    const QRect frame(bubble.captured(1).toInt(), bubble.captured(2).toInt(),
                      bubble.captured(3).toInt(), bubble.captured(4).toInt());
    for (double t : {0.5, 1.5, 2.5}) {
        const QString png = session.root() + QStringLiteral("/frame_%1.png").arg(t);
        session.run(
            "ffmpeg",
            {"-v", "error", "-y", "-ss", QString::number(t), "-i", video, "-frames:v", "1", png},
            30000);
        const QImage image = QImage(png).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(image.isNull()) << t;
        int off = 0;
        for (int y = frame.top(); y <= frame.bottom(); y += 4)
            for (int x = frame.left(); x <= frame.right(); x += 4) {
                const QColor c = image.pixelColor(x, y);
                off += std::abs(c.red() - 0x20) + std::abs(c.green() - 0x60) +
                           std::abs(c.blue() - 0xc0) >
                       60;
            }
        EXPECT_EQ(off, 0) << "the bubble shows at " << t;
    }
}

// The all-in-one bar's record button: a 10 × 10 area is too small to record, so the start
// fails and leaves nothing, now or at the next launch; a larger area records just that area.
TEST_F(RecordingSessionE2E, TheAllInOneBarRecordsItsAreaAndRefusesATinyOne) {
    launch();
    ASSERT_TRUE(recordFromTheBar(QRect(600, 300, 10, 10))) << session.appOutput().toStdString();
    ASSERT_TRUE(hud("Could not start recording")) << session.appOutput().toStdString();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(states(), QStringList({"preparing", "idle"}));
    QThread::msleep(300);
    const QStringList left = QDir(library())
                                 .entryList(QDir::Files | QDir::Hidden)
                                 .filter(QRegularExpression("^(?!index\\.json$)"));
    EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();

    // Nothing of it comes back at the next launch. The overlay would offer the tiny area
    // again (with its bar under it): it is forgotten, so that the next drag is a new area.
    session.quitApp();
    {
        QSettings settings(session.settingsFile(), QSettings::IniFormat);
        settings.remove("lastAreaRect");
    }
    const int recoveries = session.events("recovery-done").size();
    launch();
    const auto recovery = session.waitForEvent("recovery-done", 30000, {}, recoveries);
    ASSERT_TRUE(recovery);
    EXPECT_EQ(recovery->value("recovered").toInt(), 0);
    EXPECT_FALSE(hud("Recovered an interrupted recording", 100));
    EXPECT_TRUE(items().isEmpty());

    const int recordings = count("recording-state", "state", "recording");
    ASSERT_TRUE(recordFromTheBar(QRect(300, 200, 200, 120))) << session.appOutput().toStdString();
    const QString file = recordingFile(recordings);
    ASSERT_FALSE(file.isEmpty()) << session.appOutput().toStdString();
    QThread::msleep(2000);
    EXPECT_EQ(session.sendUrl("vistrel://stop-recording").exitCode, 0);
    ASSERT_TRUE(hud("Recording ready", 60000)) << session.appOutput().toStdString();
    ASSERT_TRUE(waitIdle());
    const QList<HistoryItem> all = itemsOnceThere(1);
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].kind, CaptureKind::recording);
    EXPECT_EQ(all[0].fileName, QFileInfo(file).fileName());
    const auto size =
        session.run("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                "stream=width,height", "-of", "csv=p=0", file});
    EXPECT_EQ(size.out.trimmed(), "200,120");
}
