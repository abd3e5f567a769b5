// Scrolling capture of the running application under Xvfb (1280×1024, openbox) over the
// scroll page driver (the stitch self-check's page in a 700 × 900 window at (100, 60)):
// selected with xdotool, scrolled by hand or automatically, and compared row by row with
// the page as it should come out.
#include "selftest/StitchSelfTest.h"
#include "support/DriverProcess.h"
#include "support/E2ESession.h"
#include "support/X11Probe.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QThread>
#include <gtest/gtest.h>

namespace {

class ScrollingE2E : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(session->ok()) << session->error().toStdString(); }

    void launch() {
        QDir().mkpath(QFileInfo(session->settingsFile()).path());
        QSettings settings(session->settingsFile(), QSettings::IniFormat);
        settings.setValue("playSound", false);
        settings.setValue("afterCaptureShowOverlay", false);
        settings.sync();
        ASSERT_TRUE(session->launch()) << session->appOutput().toStdString();
    }

    void xdo(const QStringList& args) {
        EXPECT_EQ(session->xdotool(args).exitCode, 0) << args.join(' ').toStdString();
    }

    // Opens the capture by URL, drags over the whole page window and waits for `window`
    // (the scrolling capture's panel, or the all-in-one bar); its "window-opened" event (with
    // the centres of its buttons).
    QJsonObject selectPage(const QString& url, const QString& window = "scroll-capture") {
        const int panels = int(session->events("window-opened").size());
        session->sendUrl(url);
        if (!session->waitForEvent("window-opened", 10000, [](const QJsonObject& e) {
                return e.value("window") == "selection-overlay";
            })) {
            ADD_FAILURE() << "no selection overlay";
            return {};
        }
        QElapsedTimer clock;
        clock.start();
        while (X11Probe::inputFree(session->display()) && clock.elapsed() < 5000)
            QThread::msleep(40);
        xdo({"mousemove", "100", "60"});
        xdo({"mousedown", "1"});
        for (int step = 1; step <= 4; ++step)
            xdo({"mousemove", QString::number(100 + 700 * step / 4),
                 QString::number(60 + 900 * step / 4)});
        xdo({"mouseup", "1"});
        const auto panel =
            session->waitForEvent("window-opened", 10000, [window](const QJsonObject& e) {
                return e.value("window") == window;
            });
        if (!panel)
            ADD_FAILURE() << "no " << window.toStdString() << " after " << panels << " windows";
        QThread::msleep(300);
        return panel.value_or(QJsonObject());
    }

    // Clicks the button whose centre `opened` gives as <name>X, <name>Y.
    void click(const QJsonObject& opened, const QString& name) {
        xdo({"mousemove", QString::number(opened.value(name + "X").toInt()),
             QString::number(opened.value(name + "Y").toInt())});
        xdo({"click", "1"});
    }

    // The library's items once one has its file.
    QJsonArray libraryItems(int timeoutMs = 15000) const {
        const QString library = session->dataHome() + "/Vistrel/History";
        QJsonArray items;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            QFile index(library + "/index.json");
            if (index.open(QIODevice::ReadOnly)) {
                const QJsonDocument doc = QJsonDocument::fromJson(index.readAll());
                items = doc.isArray() ? doc.array() : doc.object().value("items").toArray();
            }
            if (!items.isEmpty() &&
                QFile::exists(library + "/" + items[0].toObject()["fileName"].toString()))
                break;
            QThread::msleep(50);
        }
        return items;
    }

    // The delivered page against the page a stitch should give (the thumb's columns aside).
    void expectThePage(const QJsonArray& items) {
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(items[0].toObject()["kind"].toString(), "scrolling");
        const QImage page(session->dataHome() + "/Vistrel/History/" +
                          items[0].toObject()["fileName"].toString());
        ASSERT_EQ(page.size(), QSize(700, 5120));
        const StitchSelfTest::Run run = StitchSelfTest::standardRuns().front();
        EXPECT_EQ(StitchSelfTest::mismatchedRows(
                      page, StitchSelfTest::expectedPage(StitchSelfTest::makeContent()),
                      run.firstColumn, run.endColumn),
                  0);
    }

    // A fresh display for a new application.
    void restart() {
        session.reset();
        session = std::make_unique<E2ESession>(E2EOptions{true, {1280, 1024}, true, false, false});
        ASSERT_TRUE(session->ok()) << session->error().toStdString();
    }

    std::unique_ptr<E2ESession> session =
        std::make_unique<E2ESession>(E2EOptions{true, {1280, 1024}, true, false, false});
};

TEST_F(ScrollingE2E, ScrollingByHandStitchesThePage) {
    DriverProcess page("ScrollPageDriver", {}, session->environment());
    ASSERT_FALSE(page.line("ready").isEmpty()) << page.output().toStdString();
    launch();
    selectPage("vistrel://scrolling-capture");
    xdo({"key", "Return"});
    ASSERT_TRUE(session->waitForEvent("scroll-started", 30000));
    xdo({"mousemove", "450", "500"});
    for (int i = 0; i < 40; ++i) {
        xdo({"click", "5"});
        QThread::msleep(150);
    }
    // Done once the capture holds the whole page, however long a loaded machine takes.
    ASSERT_TRUE(session->waitForEvent("scroll-added", 60000, [](const QJsonObject& e) {
        return e.value("rows").toInteger() >= 5120;
    })) << "the page was never stitched to its end";
    xdo({"key", "Return"});
    expectThePage(libraryItems());
}

// Auto from the panel's button: the capture turns the wheel itself and ends at the page's
// end, whatever one wheel click scrolls.
TEST_F(ScrollingE2E, AutoScrollEndsByItselfAndDeliversThePage) {
    for (const char* perClick : {"120", "53", "40"}) {
        SCOPED_TRACE(perClick);
        restart();
        DriverProcess page("ScrollPageDriver", {perClick}, session->environment());
        ASSERT_FALSE(page.line("ready").isEmpty());
        launch();
        click(selectPage("vistrel://scrolling-capture"), "auto");
        // It takes as long as the machine needs to scroll to the end: waits while the page
        // still moves, and a while for the stitch after that.
        QJsonArray items;
        qsizetype scrolls = -1;
        QDeadlineTimer quiet(30000);
        while (items.isEmpty() && !quiet.hasExpired()) {
            if (const qsizetype now = page.read().count("offset "); now != scrolls) {
                scrolls = now;
                quiet.setRemainingTime(30000);
            }
            items = libraryItems(200);
        }
        expectThePage(items);
        session->quitApp();
    }
}

// A key typed while the capture scrolls hands scrolling back to the user; the capture goes on.
TEST_F(ScrollingE2E, AKeyDuringAutoScrollSwitchesItOff) {
    DriverProcess page("ScrollPageDriver", {"40"}, session->environment());
    ASSERT_FALSE(page.line("ready").isEmpty());
    launch();
    click(selectPage("vistrel://scrolling-capture"), "auto");
    ASSERT_TRUE(page.line("offset ", 10000).size() > 0) << "it scrolls";
    xdo({"key", "x"});
    ASSERT_TRUE(session->waitForEvent("scroll-auto", 5000,
                                      [](const QJsonObject& e) { return e.value("on") == false; }));
    QThread::msleep(600);
    xdo({"key", "Return"});
    const QJsonArray items = libraryItems();
    ASSERT_EQ(items.size(), 1) << "the capture went on and delivered";
    EXPECT_EQ(items[0].toObject()["kind"].toString(), "scrolling");
}

// Start clicked with the mouse leaves the keyboard with the panel, not with one of its
// buttons: Space (which pages the content down) cancels nothing, and Return finishes.
TEST_F(ScrollingE2E, SpaceAfterAClickOnStartKeepsTheCaptureAndReturnFinishesIt) {
    DriverProcess page("ScrollPageDriver", {}, session->environment());
    ASSERT_FALSE(page.line("ready").isEmpty());
    launch();
    const QJsonObject panel = selectPage("vistrel://scrolling-capture?request=e2e-scroll-0003");
    ASSERT_FALSE(panel.isEmpty());
    click(panel, "start");
    ASSERT_TRUE(session->waitForEvent("scroll-started", 10000));
    xdo({"key", "space"});
    xdo({"key", "Return"});
    const auto answer = session->waitForAnswer("e2e-scroll-0003");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->value("status").toString(), "ok");
    const QString path = answer->value("path").toString();
    EXPECT_EQ(QImage(path).size(), QSize(700, 900))
        << "the page as it stood: " << path.toStdString();
    EXPECT_EQ(libraryItems().size(), 1);
}

// Esc after Start answers "cancelled" and leaves no item and no window of ours.
TEST_F(ScrollingE2E, EscAfterStartAnswersCancelled) {
    DriverProcess page("ScrollPageDriver", {}, session->environment());
    ASSERT_FALSE(page.line("ready").isEmpty());
    launch();
    selectPage("vistrel://scrolling-capture?request=e2e-scroll-0001");
    xdo({"key", "Return"});
    ASSERT_TRUE(session->waitForEvent("scroll-started", 30000));
    xdo({"key", "Escape"});
    const auto answer = session->waitForAnswer("e2e-scroll-0001");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->value("status").toString(), "cancelled");
    EXPECT_TRUE(libraryItems(500).isEmpty());
    // The panel goes once the answer is out.
    QByteArray windows;
    for (QDeadlineTimer deadline(10000); !deadline.hasExpired(); QThread::msleep(50)) {
        windows = session->xdotool({"search", "--onlyvisible", "--class", "vistrel"}).out.trimmed();
        if (windows.isEmpty())
            break;
    }
    EXPECT_TRUE(windows.isEmpty()) << windows.constData();
}

// The all-in-one bar's scrolling action over the page, asked for with a request: the
// capture it starts answers that request with the page it delivers.
TEST_F(ScrollingE2E, TheAllInOneBarsScrollingActionAnswersWithThePage) {
    DriverProcess page("ScrollPageDriver", {}, session->environment());
    ASSERT_FALSE(page.line("ready").isEmpty()) << page.output().toStdString();
    launch();
    const QJsonObject bar =
        selectPage("vistrel://all-in-one?request=e2e-scroll-0002", "all-in-one-bar");
    ASSERT_FALSE(bar.isEmpty());
    click(bar, "scrolling");
    const auto panel = session->waitForEvent("window-opened", 10000, [](const QJsonObject& e) {
        return e.value("window") == "scroll-capture";
    });
    ASSERT_TRUE(panel) << "no scrolling capture panel";
    QThread::msleep(300);
    click(*panel, "auto");
    const auto answer = session->waitForAnswer("e2e-scroll-0002", 60000);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->value("status").toString(), "ok");
    const QJsonArray items = libraryItems();
    expectThePage(items);
    ASSERT_FALSE(items.isEmpty());
    const QString path = answer->value("path").toString();
    EXPECT_EQ(QImage(path).size(), QSize(700, 5120)) << path.toStdString();
}

} // namespace
