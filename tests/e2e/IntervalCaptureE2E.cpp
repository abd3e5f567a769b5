// Interval capture in the running application under Xvfb (640×480): started by its URL,
// the whole screen chosen with a click, the options set by keyboard; the frames, their
// progress, the timelapse and its library item; without a tray the pill stops the run.
#include "history/HistoryIndexFile.h"
#include "support/E2ESession.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QSettings>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Drives a whole interval capture through the real interface and compares three records of it: the
// logged events, the files in the run folder and the library index. SetUp stores the settings and
// launches the application, startRun goes from the URL through the selection overlay to the
// dialog, and each test then waits for the closing message before it counts anything. One fixture
// has a tray host, where a run goes to its tenth frame; the other has none, where a click on the
// pill ends the run early.
E2EOptions smallScreen(bool trayHost) {
    E2EOptions options;
    options.screen = QSize(640, 480);
    options.trayHost = trayHost;
    return options;
}

class IntervalCaptureE2E : public ::testing::Test {
protected:
    // The tray choice is a constructor argument because the session is built with the fixture,
    // before SetUp runs.
    explicit IntervalCaptureE2E(bool trayHost = true)
        : session(smallScreen(trayHost)) {}

    void SetUp() override {
        ASSERT_TRUE(session.ok()) << session.error().toStdString();
        QDir().mkpath(QFileInfo(session.settingsFile()).path());
        QSettings settings(session.settingsFile(), QSettings::IniFormat);
        settings.setValue("saveDirectory", shots());
        settings.setValue("playSound", false);
        // `settings` lives until SetUp returns, so without this its values might reach the file
        // only after the application had started and read it.
        settings.sync();
        ASSERT_TRUE(session.launch()) << session.appOutput().toStdString();
    }

    QString shots() const { return session.root() + "/shots"; }

    void xdo(const QStringList& args) {
        EXPECT_EQ(session.xdotool(args).exitCode, 0) << args.join(' ').toStdString();
    }

    // Starts a run on the whole screen: "Every" on its first choice (1 second), "Frames"
    // moved `framesDown` from the first (10), then Start.
    void startRun(int framesDown) {
        EXPECT_EQ(session.sendUrl("vistrel://interval-capture").exitCode, 0);
        ASSERT_TRUE(session.waitForEvent("window-opened", 10000, [](const QJsonObject& e) {
            return e.value("window") == "selection-overlay";
        }));
        // An opened window does not yet receive input; a click sent before the overlay holds it
        // could be lost.
        ASSERT_TRUE(session.waitForInputHeld());
        xdo({"mousemove", "320", "240"});
        xdo({"click", "1"});
        // With `--sync` the search blocks until the dialog is visible. It may print several window
        // ids, one per line, and the first is used below.
        const QString dialog = QString::fromUtf8(
            session.xdotool({"search", "--sync", "--onlyvisible", "--name", "^Interval Capture$"})
                .out.trimmed());
        // The keys go to the dialog once it has the focus.
        ASSERT_TRUE(session.waitForFocus(dialog.section('\n', 0, 0)));
        // Home puts each field on its first choice whatever it showed before, and Tab moves from
        // "Every" to "Frames".
        xdo({"key", "Home", "Tab", "Home"});
        for (int i = 0; i < framesDown; ++i)
            xdo({"key", "Down"});
        xdo({"key", "Return"});
    }

    // The one run folder in the save folder.
    QString runFolder() const {
        // No folder and several folders both give an empty string, so a caller that checks for it
        // also learns of a stray second run.
        const QStringList folders = QDir(shots()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        return folders.size() == 1 ? shots() + "/" + folders.first() : QString();
    }

    E2ESession session;
};

class IntervalCaptureWithoutTrayE2E : public IntervalCaptureE2E {
protected:
    IntervalCaptureWithoutTrayE2E()
        : IntervalCaptureE2E(false) {}
};

} // namespace

TEST_F(IntervalCaptureE2E, TenFramesASecondApartBecomeATimelapseInTheLibrary) {
    startRun(0);
    // The closing message comes after the last frame, so the events and files read below are
    // complete. Ten frames a second apart need about nine seconds; the rest of the limit is for
    // making the video and for slow machines.
    ASSERT_TRUE(session.waitForEvent("hud", 60000, [](const QJsonObject& e) {
        return e.value("title") == "Timelapse ready";
    })) << session.appOutput().toStdString();

    QStringList progress;
    QList<qint64> times;
    for (const QJsonObject& e : session.events("interval-progress")) {
        progress << e.value("progress").toString();
        times << e.value("t").toInteger();
    }
    QStringList expected;
    for (int i = 1; i <= 10; ++i)
        expected << QString("%1/10").arg(i);
    // Comparing the whole list catches a skipped, repeated or misplaced report, which a count
    // would miss.
    EXPECT_EQ(progress, expected);
    // Starts at 1 because each time is compared with the one before; at i = 1 the label reads
    // frame 2. The bound allows 50 ms of jitter below a second, and there is no upper bound, so a
    // busy machine does not fail the test.
    for (qsizetype i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], 950) << "frame " << i + 1;

    const QString folder = runFolder();
    ASSERT_FALSE(folder.isEmpty());
    const QStringList frames = QDir(folder).entryList({"frame-*.png"}, QDir::Files, QDir::Name);
    ASSERT_EQ(frames.size(), 10);
    for (const QString& frame : frames)
        EXPECT_EQ(QImageReader(folder + "/" + frame).size(), QSize(640, 480))
            << frame.toStdString();
    // `-count_frames` decodes the stream and counts what comes out, so the video must hold one
    // readable frame for each picture.
    const auto probe = session.run("ffprobe", {"-v", "error", "-count_frames", "-select_streams",
                                               "v:0", "-show_entries", "stream=nb_read_frames",
                                               "-of", "csv=p=0", folder + "/Timelapse.mp4"});
    EXPECT_EQ(probe.out.trimmed(), "10");

    const QList<HistoryItem> items =
        HistoryIndexFile(session.dataHome() + "/Vistrel/History/index.json").read();
    // The run adds a single item for its timelapse, not one for each frame.
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first().kind, CaptureKind::recording);
}

TEST_F(IntervalCaptureWithoutTrayE2E, ThePillShowsAndAClickStopsTheRun) {
    startRun(0);
    const auto pill = session.waitForEvent("interval-pill", 10000);
    ASSERT_TRUE(pill);
    // Waiting for the second frame ensures that the run is under way, with eight frames still to
    // come, when the pill is clicked.
    ASSERT_TRUE(session.waitForEvent("interval-progress", 10000, [](const QJsonObject& e) {
        return e.value("progress") == "2/10";
    }));
    const int x = pill->value("x").toInt() + pill->value("width").toInt() / 2;
    const int y = pill->value("y").toInt() + pill->value("height").toInt() / 2;
    xdo({"mousemove", QString::number(x), QString::number(y)});
    xdo({"click", "1"});
    ASSERT_TRUE(session.waitForEvent("hud", 15000, [](const QJsonObject& e) {
        return e.value("title").toString().startsWith("Captured ");
    }));
    // Read after the closing message, when the run is over; fewer than ten reports show that the
    // click stopped it.
    const qsizetype written = session.events("interval-progress").size();
    EXPECT_GE(written, 2);
    EXPECT_LT(written, 10);
    // Each reported frame must have its file, and no file may be left without a report.
    EXPECT_EQ(QDir(runFolder()).entryList({"frame-*.png"}, QDir::Files).size(), written);
}
