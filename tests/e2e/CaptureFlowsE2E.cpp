// Screenshot flows of the running application under Xvfb (1280×800, openbox, trayer):
// vistrel:// capture commands with their answers, hot keys, the overlay driven by xdotool,
// the clipboard read with xclip, and the files on disk.
#include "support/ChildProcess.h"
#include "support/E2ESession.h"
#include "support/TestPaths.h"
#include "support/X11Probe.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSettings>
#include <QThread>
#include <gtest/gtest.h>

namespace {

class CaptureFlowsE2E : public ::testing::Test {
protected:
    // GoogleTest skips the test body after a fatal failure in SetUp, so the tests don't check the
    // session again.
    void SetUp() override { ASSERT_TRUE(session.ok()) << session.error().toStdString(); }

    void store(const QString& key, const QVariant& value) {
        // This may run before the first launch, when the settings directory need not exist yet.
        // The QSettings object writes the file when it goes out of scope, so the value is on disk
        // once store returns.
        QDir().mkpath(QFileInfo(session.settingsFile()).path());
        QSettings settings(session.settingsFile(), QSettings::IniFormat);
        settings.setValue(key, value);
    }
    QVariant stored(const QString& key) const {
        QSettings settings(session.settingsFile(), QSettings::IniFormat);
        return settings.value(key);
    }

    // Turns off the after-capture overlay and the sound for every test here, then starts the
    // application. Settings a test needs at launch have to be stored before this call.
    void launch() {
        store("afterCaptureShowOverlay", false);
        store("playSound", false);
        ASSERT_TRUE(session.launch()) << session.appOutput().toStdString();
    }

    std::optional<QJsonObject> waitForAnswer(const QString& id, int timeoutMs = 10000) const {
        return session.waitForAnswer(id, timeoutMs);
    }

    void xdo(const QStringList& args) {
        const auto result = session.xdotool(args);
        EXPECT_EQ(result.exitCode, 0) << args.join(' ').toStdString();
    }

    // Waits until the selection overlay is on screen (and holds the input), `skip` earlier
    // overlays not counted.
    bool waitForOverlay(int skip = 0) {
        const bool shown =
            session
                .waitForEvent(
                    "window-opened", 10000,
                    [](const QJsonObject& e) { return e.value("window") == "selection-overlay"; },
                    skip)
                .has_value();
        // The overlay takes the keyboard and pointer just after it shows.
        QElapsedTimer clock;
        clock.start();
        // Skipped when the event never came. Otherwise this polls for up to 5 s until the overlay
        // holds the input; a drag sent earlier could go to whatever lies below it.
        while (shown && X11Probe::inputFree(session.display()) && clock.elapsed() < 5000)
            QThread::msleep(50);
        return shown && !X11Probe::inputFree(session.display());
    }

    // Drags from (x, y) by (dx, dy) with the left button; the mouse-up ends the drag.
    void drag(int x, int y, int dx, int dy) {
        xdo({"mousemove", QString::number(x), QString::number(y)});
        xdo({"mousedown", "1"});
        // Multiplying before dividing makes the last step land exactly on the end point. With y =
        // 200 and dy = 90 the stops are 222, 245, 267 and 290.
        for (int step = 1; step <= 4; ++step)
            xdo({"mousemove", QString::number(x + dx * step / 4),
                 QString::number(y + dy * step / 4)});
        xdo({"mouseup", "1"});
    }

    // Waits up to 10 s for a HUD event with exactly this title; the result is empty if none comes.
    std::optional<QJsonObject> hud(const QString& title) {
        return session.waitForEvent("hud", 10000, [title](const QJsonObject& e) {
            return e.value("title").toString() == title;
        });
    }

    // GoogleTest builds a new fixture for each test, so settings, files and events don't carry
    // over from one test to the next.
    E2ESession session;
};

TEST_F(CaptureFlowsE2E, FullScreenUrlAnswersWithTheWholeScreen) {
    launch();
    const QString output = session.root() + "/full.png";
    ASSERT_EQ(session.sendUrl("vistrel://capture-fullscreen?request=e2e-full-0001&output=" + output)
                  .exitCode,
              0);
    const auto answer = waitForAnswer("e2e-full-0001");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->value("status").toString(), "ok");
    EXPECT_EQ(answer->value("path").toString(), output);
    EXPECT_EQ(QImage(output).size(), QSize(1280, 800));
}

// The same spot around the pointer, captured without and with "captureCursor".
TEST_F(CaptureFlowsE2E, CaptureCursorDrawsThePointer) {
    QImage shots[2];
    // Each pass stores the setting before launching and quits at the end, so the second launch
    // starts with the pointer switched on.
    for (int on = 0; on < 2; ++on) {
        store("captureCursor", bool(on));
        launch();
        xdo({"mousemove", "640", "400"});
        const QString id = QString("e2e-cursor-%1").arg(on);
        const QString output = session.root() + QString("/cursor%1.png").arg(on);
        session.sendUrl("vistrel://capture-fullscreen?request=" + id + "&output=" + output);
        ASSERT_TRUE(waitForAnswer(id));
        // Both shots are brought to one pixel format, so the comparison below is about colours and
        // not about how the PNGs were stored.
        shots[on] = QImage(output).convertToFormat(QImage::Format_RGB32);
        session.quitApp();
    }
    ASSERT_EQ(shots[0].size(), shots[1].size());
    // The 24 × 24 crop starts at (636, 396), four pixels left of and above the pointer at (640,
    // 400), so it takes in the pointer's tip and most of what is drawn right of and below it.
    EXPECT_NE(shots[0].copy(636, 396, 24, 24), shots[1].copy(636, 396, 24, 24))
        << "the pointer is not in the capture";
}

TEST_F(CaptureFlowsE2E, FullScreenHotKeySavesANamedFileAndALibraryItem) {
    const QString folder = session.root() + "/shots";
    store("afterCaptureSave", true);
    store("saveDirectory", folder);
    launch();
    xdo({"key", "ctrl+alt+shift+3"});
    const auto saved = hud("Saved");
    // The HUD is the signal that the save is over; the folder is listed only after it, without
    // polling.
    ASSERT_TRUE(saved);
    const QStringList files = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(QRegularExpression(R"(^Screenshot \d{4}-\d\d-\d\d at \d\d\.\d\d\.\d\d\.png$)")
                    .match(files[0])
                    .hasMatch())
        << files[0].toStdString();
    EXPECT_EQ(QImage(folder + "/" + files[0]).size(), QSize(1280, 800));

    // The library gains one full-screen item, its PNG written in the background.
    const QString library = session.dataHome() + "/Vistrel/History";
    QJsonArray items;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5000) {
        QFile index(library + "/index.json");
        if (index.open(QIODevice::ReadOnly)) {
            const QJsonDocument doc = QJsonDocument::fromJson(index.readAll());
            // The index may be a bare array or an object with an "items" array. Unreadable JSON
            // gives an empty list, and the loop tries again.
            items = doc.isArray() ? doc.array() : doc.object().value("items").toArray();
        }
        // An index entry alone is not enough to stop: the image it names must exist too, since the
        // size check below reads it.
        if (!items.isEmpty() &&
            QFile::exists(library + "/" + items[0].toObject()["fileName"].toString()))
            break;
        QThread::msleep(20);
    }
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].toObject()["kind"].toString(), "fullscreen");
    EXPECT_EQ(QImage(library + "/" + items[0].toObject()["fileName"].toString()).size(),
              QSize(1280, 800));
}

TEST_F(CaptureFlowsE2E, TextCaptureCopiesTheTextOfASelectedWindow) {
    const QString keptArea = "{{1, 2}, {30, 40}}";
    // An area and display that no capture here produces. Finding the same area after the run shows
    // that the text capture left the remembered area alone.
    store("lastAreaRect", keptArea);
    store("lastAreaDisplayID", 7);
    launch();
    ChildProcess window;
    ASSERT_TRUE(window.start(TestPaths::driverDir() + "/driver_TextWindowDriver",
                             {"HELLO 123", "300", "250", "500", "140"}, session.environment()));
    QElapsedTimer clock;
    clock.start();
    // The driver says "ready" once its window is painted.
    while (!window.readOutput().contains("ready") && clock.elapsed() < 30000)
        QThread::msleep(20);

    session.sendUrl("vistrel://capture-text?request=e2e-text-0001");
    ASSERT_TRUE(waitForOverlay());
    // Covers (310, 260) to (790, 380), ten pixels inside the window's 500 × 140 rectangle on every
    // side, so the whole text is selected and nothing around it.
    drag(310, 260, 480, 120);
    const auto answer = waitForAnswer("e2e-text-0001", 20000);
    ASSERT_TRUE(answer);
    // Comparing the whole object also rejects extra keys, such as the path an image capture
    // answers with.
    EXPECT_EQ(*answer, QJsonObject({{"status", "ok"}, {"text", "HELLO 123"}}))
        << QJsonDocument(*answer).toJson().toStdString();
    // The count includes the space: five letters, one space and three digits.
    EXPECT_TRUE(hud("Copied 9 characters"));
    EXPECT_EQ(QString::fromUtf8(session.clipboard().out), "HELLO 123");
    session.quitApp();
    EXPECT_EQ(stored("lastAreaRect").toString(), keptArea);
    EXPECT_TRUE(session.events("stand-in").isEmpty()) << "no library item, no card";
}

TEST_F(CaptureFlowsE2E, PreviousAreaRepeatsTheLastAreaOrAsksWhenItsDisplayIsGone) {
    launch();
    session.sendUrl("vistrel://capture-area?request=e2e-area-0001");
    ASSERT_TRUE(waitForOverlay());
    drag(100, 100, 200, 100);
    const auto area = waitForAnswer("e2e-area-0001");
    ASSERT_TRUE(area);
    // The request named no output file, so the image is found through the path in the answer. Its
    // size is that of the drag, 200 × 100.
    EXPECT_EQ(QImage(area->value("path").toString()).size(), QSize(200, 100));

    // No mouse input: the stored area is captured again.
    xdo({"mousemove", "900", "700"});
    session.sendUrl("vistrel://capture-previous-area?request=e2e-prev-0001");
    const auto previous = waitForAnswer("e2e-prev-0001");
    ASSERT_TRUE(previous);
    EXPECT_EQ(QImage(previous->value("path").toString()).size(), QSize(200, 100));
    // The one event is the overlay of the first request; repeating the area must not add another.
    EXPECT_EQ(session.events("window-opened").size(), 1) << "no second overlay";
    session.quitApp();

    // A display that is no longer attached: the overlay opens instead; Esc cancels.
    store("lastAreaDisplayID", 12345);
    launch();
    session.sendUrl("vistrel://capture-previous-area?request=e2e-prev-0002");
    ASSERT_TRUE(waitForOverlay());
    xdo({"key", "Escape"});
    const auto cancelled = waitForAnswer("e2e-prev-0002");
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(*cancelled, QJsonObject({{"status", "cancelled"}}));
}

TEST_F(CaptureFlowsE2E, SelfTimerWaitsItsSecondAndEscCancels) {
    store("selfTimerSeconds", 1);
    launch();
    session.sendUrl("vistrel://self-timer?request=e2e-timer-0001");
    ASSERT_TRUE(waitForOverlay());
    drag(200, 200, 160, 90);
    QElapsedTimer sinceMouseUp;
    // Started after the mouse-up, so the time spent dragging does not count towards the second
    // that is checked below.
    sinceMouseUp.start();
    const auto answer = waitForAnswer("e2e-timer-0001");
    const qint64 waited = sinceMouseUp.elapsed();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->value("status").toString(), "ok");
    EXPECT_GE(waited, 1000);
    EXPECT_EQ(QImage(answer->value("path").toString()).size(), QSize(160, 90));

    session.sendUrl("vistrel://self-timer?request=e2e-timer-0002");
    // The first request's overlay is still among the events; skipping one makes this wait for the
    // second overlay.
    ASSERT_TRUE(waitForOverlay(1));
    drag(200, 200, 160, 90);
    // Escape must arrive during the countdown to test the timer's own cancelling. The first
    // request already logged a countdown, hence the skip of one.
    ASSERT_TRUE(session.waitForEvent(
        "window-opened", 5000,
        [](const QJsonObject& e) { return e.value("window") == "countdown"; }, 1));
    xdo({"key", "Escape"});
    const auto cancelled = waitForAnswer("e2e-timer-0002");
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(*cancelled, QJsonObject({{"status", "cancelled"}}));
}

} // namespace
