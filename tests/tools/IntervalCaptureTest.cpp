/*
 * Drives interval captures from selection to finished timelapse with the screen, dialog, clock,
 * waits and library replaced by lambdas. The fixture's fields steer those lambdas and record what
 * they were asked, while frames and video files are written for real into a temporary folder. A
 * test sets the fields, builds a capture from `env` and calls run(), which spins the event loop
 * until the capture is no longer busy. It then compares the recorded calls, the folder's files and
 * the HUD titles in the test log.
 */
#include "tools/IntervalCapture.h"

#include "core/Defaults.h"
#include "core/Prefs.h"
#include "design/HUD.h"
#include "support/TestLogLines.h"
#include "tools/StopIntervalPill.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPromise>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Turning the log on in a static initialiser puts it before main(), and so before the first HUD
// message could ask about it.
const bool logOn = TestLogLines::enable();

// A run against a recording fake of the screen, the dialog, the clock and the library.
class IntervalCaptureTest : public ::testing::Test {
protected:
    // The lambdas read the fixture's fields when they are called, so a test can still change
    // `options`, `tray` or `waitMs` after this has run. They hold `this`, so a capture must not
    // outlive the fixture.
    void SetUp() override {
        defaults->setString("saveDirectory", dir.path());
        env.settings = defaults.get();
        screen = QGuiApplication::primaryScreen();
        selection = SelectionResult::area(QRect(10, 20, 100, 80), screen);

        env.select = [this](const SelectionOverlayController::Configuration& configuration) {
            ++selections;
            EXPECT_TRUE(configuration.clickSelectsScreen);
            // With a promise set, the selection stays open until the test adds a result and
            // finishes it; otherwise the answer is ready at once.
            if (pendingSelection) {
                pendingSelection->start();
                return pendingSelection->future();
            }
            return QtFuture::makeReadyFuture(selection);
        };
        env.askOptions = [this]() -> std::optional<IntervalOptions> {
            if (duringDialog)
                duringDialog();
            return options;
        };
        env.displayID = [](QScreen*) { return DisplayID(7); };
        env.captureDisplay = [this](DisplayID id, std::optional<QRectF> rect, bool cursor) {
            EXPECT_EQ(id, DisplayID(7));
            EXPECT_FALSE(cursor);
            rects.append(rect);
            QImage image(100, 80, QImage::Format_RGB32);
            // The rectangle is appended first, so the red value is 30 for the first frame and 60
            // for the second, and neighbouring frames differ. The ninth wraps round: 270 % 256 =
            // 14.
            image.fill(QColor(30 * rects.size() % 256, 100, 200));
            return QtFuture::makeReadyFuture(ScreenImage{image, 1.0});
        };
        env.captureWindow = [](quint32, bool) { return QtFuture::makeReadyFuture(ScreenImage{}); };
        env.importMedia = [this](const QString& path) {
            imported.append(path);
            if (duringImport)
                duringImport();
            // The fake import reports its own failure, so a test can check that no "Timelapse
            // ready" follows it.
            if (!importSucceeds)
                HUD::show("Not a playable video", "Timelapse.mp4", "exclamationmark.triangle.fill",
                          2.5);
            return QtFuture::makeReadyFuture(importSucceeds);
        };
        env.reveal = [this](const QString& folder) { revealed.append(folder); };
        env.trayAvailable = [this] { return tray; };
        // The clock stands still, which makes folder names predictable and puts all runs of a test
        // in the same second.
        env.now = [] { return QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7)); };
        // The requested seconds are recorded, but the returned milliseconds decide the real wait.
        // With longWaitFrom at 3, the first two waits return 0 and the third returns waitMs.
        env.waitMilliseconds = [this](double seconds) {
            waits.append(seconds);
            return waits.size() >= longWaitFrom ? waitMs : 0;
        };
    }

    // Runs once, start to finish.
    void run(IntervalCapture& capture) {
        // Remembering the log's length lets hudTitles(log) return the messages of this run alone.
        log = TestLogLines::read().size();
        capture.onProgress = [this](const std::optional<QString>& text) {
            progress.append(text.value_or("none"));
            if (onProgress)
                onProgress(text);
        };
        capture.start();
        // A failed ASSERT leaves this helper but not the test that called it, so the test's later
        // checks still run.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !capture.busy(); }, 60000));
    }

    QStringList files(const QString& folder) const {
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }

    QTemporaryDir dir;
    std::unique_ptr<Defaults> defaults = Defaults::inMemory();
    QScreen* screen = nullptr;
    SelectionResult selection;
    std::unique_ptr<QPromise<SelectionResult>> pendingSelection;
    // Seconds between frames, the number of frames (0 goes on until stopped), and whether a
    // timelapse is made.
    IntervalOptions options{1, 10, true};
    IntervalCapture::Environment env;
    int selections = 0;
    QList<std::optional<QRectF>> rects;
    QStringList imported, revealed, progress;
    QList<double> waits;
    int waitMs = 0;
    qsizetype longWaitFrom = 1; // the first wait that lasts waitMs; earlier ones are instant
    bool importSucceeds = true;
    bool tray = true;
    std::function<void()> duringDialog, duringImport;
    std::function<void(const std::optional<QString>&)> onProgress;
    qsizetype log = 0;
};

TEST_F(IntervalCaptureTest, TenFramesEverySecondThenATimelapseInTheLibrary) {
    IntervalCapture capture(env);
    run(capture);
    const QString folder = dir.path() + "/Interval Capture 2026-03-04 at 09.05.07";
    EXPECT_EQ(capture.folder(), folder);
    QStringList expected, texts;
    for (int i = 1; i <= 10; ++i) {
        // The number is padded to four digits: frame-0001.png up to frame-0010.png.
        expected << QString("frame-%1.png").arg(i, 4, 10, QChar('0'));
        texts << QString("%1/10").arg(i);
    }
    // The name sort is case-sensitive, so the capital T puts the video before the frames.
    EXPECT_EQ(files(folder), QStringList{"Timelapse.mp4"} + expected);
    EXPECT_EQ(progress, texts + QStringList{"none"});
    EXPECT_EQ(waits, QList<double>(9, 1.0)) << "no wait after the last frame";
    // The selection is in desktop coordinates, while the capture expects them relative to the
    // screen's own corner.
    EXPECT_EQ(rects.first(),
              QRectF(QRect(10, 20, 100, 80).translated(-screen->geometry().topLeft())));
    EXPECT_EQ(TestLogLines::hudTitles(log),
              (QStringList{"Captured 10 frames", "Making timelapse…", "Timelapse ready"}));
    EXPECT_EQ(imported, QStringList{folder + "/Timelapse.mp4"});
    EXPECT_EQ(revealed, QStringList{folder});
    EXPECT_FALSE(capture.running());
}

TEST_F(IntervalCaptureTest, AFailedImportIsNeverCalledReady) {
    importSucceeds = false;
    options = {1, 3, true};
    IntervalCapture capture(env);
    run(capture);
    EXPECT_EQ(TestLogLines::hudTitles(log),
              (QStringList{"Captured 3 frames", "Making timelapse…", "Not a playable video"}));
    EXPECT_EQ(revealed.size(), 1) << "the folder is still shown";
}

// Two waits pass instantly and the third would last a minute, so an end within 100 ms shows that
// stop() cut that wait short.
TEST_F(IntervalCaptureTest, AStopDuringTheWaitEndsTheRunAtOnce) {
    options = {1, 0, false};
    waitMs = 60000;
    longWaitFrom = 3;
    IntervalCapture capture(env);
    QElapsedTimer sinceStop;
    onProgress = [&](const std::optional<QString>& text) {
        if (text == QString("3")) {
            // The delay gives the run time to enter its third wait, so that the stop arrives
            // during the wait and not inside the progress callback.
            QTimer::singleShot(20, &capture, [&] {
                sinceStop.start();
                capture.stop();
            });
        }
    };
    // Stays at -1 if finished() is not emitted, which the first check below catches.
    qint64 ended = -1;
    QObject::connect(&capture, &IntervalCapture::finished, [&] { ended = sinceStop.elapsed(); });
    run(capture);
    EXPECT_GE(ended, 0);
    EXPECT_LT(ended, 100);
    EXPECT_EQ(progress, (QStringList{"1", "2", "3", "none"}));
    EXPECT_EQ(files(capture.folder()).size(), 3);
    EXPECT_EQ(TestLogLines::hudTitles(log), QStringList{"Captured 3 frames"});
}

// Calls start() again during the selection, the options dialog and the import; one selection and
// one import must be all that comes of it.
TEST_F(IntervalCaptureTest, ASecondStartIsIgnoredAtEveryStage) {
    options = {1, 2, true};
    IntervalCapture capture(env);
    pendingSelection = std::make_unique<QPromise<SelectionResult>>();
    capture.start();
    capture.start(); // while selecting
    EXPECT_EQ(selections, 1);
    duringDialog = [&] { capture.start(); };
    duringImport = [&] { capture.start(); };
    // Delivering the result lets the held selection finish, and the run goes on to the dialog and
    // the import.
    pendingSelection->addResult(selection);
    pendingSelection->finish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !capture.busy(); }, 60000));
    EXPECT_EQ(selections, 1);
    EXPECT_EQ(imported.size(), 1);

    // A cancelled selection ends the run with nothing made.
    pendingSelection.reset();
    // With the promise gone, the fake selection answers at once from this field.
    selection = SelectionResult::cancelled();
    // The first run has already left its folder here, so the listing is compared with itself and
    // not with an empty one.
    const QStringList before = QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    capture.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !capture.busy(); }, 5000));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), before);
}

// Both runs see the same fixed time and thus want the same name; the second must get " (2)"
// instead of mixing its frames with the first run's.
TEST_F(IntervalCaptureTest, RunsOfOneSecondGetFoldersOfTheirOwn) {
    options = {1, 1, false};
    IntervalCapture capture(env);
    run(capture);
    run(capture);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{"Interval Capture 2026-03-04 at 09.05.07",
                           "Interval Capture 2026-03-04 at 09.05.07 (2)"}));
}

// "~/" stands for the home folder, while a relative or empty setting falls back to the default
// folder.
TEST_F(IntervalCaptureTest, TheSaveFolderSettingIsReadLikeScreenshots) {
    options = {1, 1, false};
    const struct {
        QString setting;
        QString parent;
    } cases[] = {
        {"~/Shots", QDir::homePath() + "/Shots"},
        {"Shots", Prefs::defaultSaveDirectory()},
        {"", Prefs::defaultSaveDirectory()},
    };
    for (const auto& c : cases) {
        defaults->setString("saveDirectory", c.setting);
        IntervalCapture capture(env);
        run(capture);
        EXPECT_EQ(QFileInfo(capture.folder()).absolutePath(), c.parent) << c.setting.toStdString();
        // These folders lie outside `dir`, whose destructor would not remove them.
        QDir(capture.folder()).removeRecursively();
    }
}

// A selection equal to the screen's geometry must reach captureDisplay as no rectangle, not as one
// of full size.
TEST_F(IntervalCaptureTest, TheWholeScreenIsCapturedWithoutACrop) {
    options = {1, 1, false};
    selection = SelectionResult::area(screen->geometry(), screen);
    IntervalCapture capture(env);
    run(capture);
    ASSERT_EQ(rects.size(), 1);
    EXPECT_EQ(rects.first(), std::nullopt);
}

// The second wait lasts a minute, so clicking the pill is what ends this run in time.
TEST_F(IntervalCaptureTest, WithoutATrayAPillStopsTheRun) {
    tray = false;
    options = {1, 0, false};
    waitMs = 60000;
    longWaitFrom = 2;
    IntervalCapture capture(env);
    onProgress = [&](const std::optional<QString>& text) {
        if (text != QString("2"))
            return;
        // A zero timer runs the click from the event loop, after the progress callback has
        // returned.
        QTimer::singleShot(0, &capture, [&] {
            StopIntervalPill* pill = capture.pill();
            ASSERT_NE(pill, nullptr);
            EXPECT_TRUE(pill->isVisible());
            // A pill over the selected area would be in the way of what is being captured.
            EXPECT_FALSE(pill->geometry().intersects(QRect(10, 20, 100, 80)));
            QTest::mouseClick(pill, Qt::LeftButton, {}, pill->rect().center());
        });
    };
    run(capture);
    EXPECT_EQ(files(capture.folder()).size(), 2);
    EXPECT_FALSE(capture.pill()->isVisible());
}

} // namespace
