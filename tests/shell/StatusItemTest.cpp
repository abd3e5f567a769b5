// The tray icon driven by a scripted recording session: look and tooltip per state, the
// one elapsed-time timer, clicks, and an interval capture that ends during a recording.
#include "shell/RecordingStateSource.h"
#include "shell/StatusItemController.h"
#include "tools/IntervalCapture.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
using State = RecordingController::State;
using Kind = StatusItemLook::Kind;

// A recording the test plays by hand. It notes each request as a word but changes no state, so a
// test moves the state on itself through updateStatusItem().
class ScriptedRecording : public RecordingStateSource {
public:
    std::optional<double> elapsed() const override { return seconds; }
    void stop(bool discard) override { calls << (discard ? "discard" : "stop"); }
    void togglePause() override { calls << "togglePause"; }

    std::optional<double> seconds;
    QStringList calls;
};

class StatusItemTest : public ::testing::Test {
protected:
    StatusItemTest()
        : item(recording, interval, &statusMenu, QIcon()) {}

    // Counts active timers among the controller's children rather than asking the controller, so a
    // second timer left running would be noticed.
    int runningTimers() const {
        int n = 0;
        for (const QTimer* timer : item.findChildren<QTimer*>())
            n += timer->isActive();
        return n;
    }

    // The item is declared last because it is built from the three members above it, and so it is
    // also destroyed before them.
    ScriptedRecording recording;
    // An empty environment is enough, as no test here starts a capture; they only set its progress
    // text and read stopRequested().
    IntervalCapture interval{IntervalCapture::Environment{}};
    QMenu statusMenu;
    StatusItemController item;
};

// One item goes through the rows in order, so each row also tests the change from the one before.
// The last returns to idle with 12.2 s still reported, which must not show.
TEST_F(StatusItemTest, LookAndTooltipFollowTheRecordingState) {
    // Seconds are cut, not rounded: 0.4 gives 0:00 and 65.9 gives 1:05. The menu column says
    // whether the ordinary menu is attached to the icon, and timer whether the elapsed time is
    // ticking.
    const struct {
        State state;
        std::optional<double> seconds;
        Kind kind;
        const char* title;
        const char* tooltip;
        bool menu;
        bool timer;
    } cases[] = {
        {State::idle, std::nullopt, Kind::idle, "", "", true, false},
        {State::preparing, std::nullopt, Kind::idle, "", "", true, false},
        {State::recording, 0.4, Kind::recording, " 0:00",
         "Stop recording (right-click to pause)\n0:00", false, true},
        {State::recording, 65.9, Kind::recording, " 1:05",
         "Stop recording (right-click to pause)\n1:05", false, true},
        {State::paused, 12.2, Kind::paused, " Paused 0:12",
         "Paused. Click to stop, right-click to resume\nPaused 0:12", false, true},
        {State::finishing, 12.2, Kind::finishing, " Saving", "Saving recording…\nSaving", false,
         false},
        {State::idle, 12.2, Kind::idle, "", "", true, false},
    };
    for (const auto& c : cases) {
        // Set before the update, which reads the elapsed time for the title and tooltip.
        recording.seconds = c.seconds;
        item.updateStatusItem(c.state);
        const StatusItemLook& look = item.look();
        SCOPED_TRACE(c.title);
        EXPECT_EQ(look.kind, c.kind);
        EXPECT_EQ(look.title, c.title);
        EXPECT_EQ(item.trayIcon().toolTip(), c.tooltip);
        EXPECT_EQ(item.trayIcon().contextMenu() == &statusMenu, c.menu);
        EXPECT_EQ(item.elapsedTimerRunning(), c.timer);
        // Checked after each change, as a timer left over from an earlier state would add up here.
        EXPECT_LE(runningTimers(), 1);
    }
}

TEST_F(StatusItemTest, ColoursAndSymbolsOfTheRecordingLooks) {
    item.updateStatusItem(State::recording);
    EXPECT_EQ(item.look().symbol, "stop.circle.fill");
    EXPECT_EQ(item.look().tint, QColor("#FF453A"));
    EXPECT_FALSE(item.look().isTemplate);
    item.updateStatusItem(State::paused);
    EXPECT_EQ(item.look().symbol, "pause.circle.fill");
    EXPECT_EQ(item.look().tint, QColor("#FF9F0A"));
    item.updateStatusItem(State::finishing);
    EXPECT_EQ(item.look().symbol, "hourglass");
    EXPECT_TRUE(item.look().isTemplate);
    EXPECT_EQ(item.look().click, StatusItemLook::Click::none);
}

TEST_F(StatusItemTest, ElapsedTitleTicksEveryHalfSecondWithOneTimer) {
    recording.seconds = 0;
    item.updateStatusItem(State::recording);
    // Repeated state changes restart the one timer instead of adding timers.
    for (int i = 0; i < 5; ++i)
        item.updateStatusItem(i % 2 ? State::paused : State::recording);
    // The loop ends on recording with i = 4, so this repeats the current state, which must not add
    // a timer either.
    item.updateStatusItem(State::recording);
    EXPECT_EQ(runningTimers(), 1);
    EXPECT_EQ(item.look().title, " 0:00");

    recording.seconds = 1.2;
    // No state change is reported here, so only a tick can bring in the new time. 1500 ms leaves
    // room for about three ticks, and 1.2 s shows as 0:01.
    ASSERT_TRUE(QTest::qWaitFor([&] { return item.look().title == " 0:01"; }, 1500));
    EXPECT_EQ(item.trayIcon().toolTip(), "Stop recording (right-click to pause)\n0:01");

    item.updateStatusItem(State::idle);
    EXPECT_EQ(runningTimers(), 0);
}

TEST_F(StatusItemTest, EndOfAnIntervalCaptureKeepsARunningRecording) {
    item.updateIntervalStatus(QString("3/10"));
    EXPECT_EQ(item.look().kind, Kind::interval);
    EXPECT_EQ(item.look().title, " 3/10");
    EXPECT_EQ(item.trayIcon().toolTip(), "Stop interval capture\n3/10");
    // The ordinary menu is detached while a capture runs, as it is during a recording.
    EXPECT_EQ(item.trayIcon().contextMenu(), nullptr);

    recording.seconds = 7;
    item.updateStatusItem(State::recording);
    EXPECT_EQ(item.look().kind, Kind::recording) << "recording comes first";

    // No progress means the capture is over. The item has to fall back to the recording look with
    // its timer still running, not to idle.
    item.updateIntervalStatus(std::nullopt);
    EXPECT_EQ(item.look().kind, Kind::recording);
    EXPECT_EQ(item.look().title, " 0:07");
    EXPECT_TRUE(item.elapsedTimerRunning());

    // An interval capture still running shows again once the recording is over.
    item.updateIntervalStatus(QString("4"));
    item.updateStatusItem(State::idle);
    EXPECT_EQ(item.look().kind, Kind::interval);
    EXPECT_EQ(item.look().title, " 4");
    item.updateIntervalStatus(std::nullopt);
    EXPECT_EQ(item.look().kind, Kind::idle);
    EXPECT_EQ(item.trayIcon().contextMenu(), &statusMenu);
}

// A tray shows no title: the frame number is drawn into the icon itself, and the icon
// changes with every frame.
TEST_F(StatusItemTest, AnIntervalCaptureDrawsItsFrameNumberIntoTheIcon) {
    QList<QImage> icons;
    // The badge is the part before the slash, so 3/10 gives 3; 120 has no slash and is used whole.
    for (const auto& [progress, badge] :
         std::vector<std::pair<QString, QString>>{{"3/10", "3"}, {"4/10", "4"}, {"120", "120"}}) {
        item.updateIntervalStatus(progress);
        EXPECT_EQ(item.look().badge, badge);
        // Drawn at a fixed size so that pixels can be compared, and compared with each earlier
        // frame, not just the last one.
        const QImage icon = item.trayIcon().icon().pixmap(32, 32).toImage();
        ASSERT_FALSE(icon.isNull());
        for (const QImage& earlier : std::as_const(icons))
            EXPECT_NE(icon, earlier) << progress.toStdString();
        icons << icon;
    }
    item.updateIntervalStatus(std::nullopt);
    EXPECT_TRUE(item.look().badge.isEmpty());
}

TEST_F(StatusItemTest, ClicksWhileRecording) {
    recording.seconds = 3;
    item.updateStatusItem(State::recording);

    // A plain left click stops and keeps the recording; with Alt held it discards it.
    item.stopRecordingClicked(Qt::LeftButton, Qt::NoModifier);
    item.stopRecordingClicked(Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(recording.calls, QStringList({"stop", "discard"}));

    recording.calls.clear();
    item.stopRecordingClicked(Qt::RightButton, Qt::NoModifier);
    item.stopRecordingClicked(Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(recording.calls.isEmpty()) << "these open the recording menu instead";
    // The reference is kept through the paused state below, so the item has to refill this same
    // menu rather than make a new one.
    QMenu& menu = item.recordingMenu();
    ASSERT_EQ(menu.actions().size(), 3);
    EXPECT_EQ(menu.actions()[0]->text(), "Pause Recording");
    EXPECT_EQ(menu.actions()[1]->text(), "Stop Recording");
    EXPECT_EQ(menu.actions()[2]->text(), "Discard Recording");
    // The scripted recording stays as it is after each request, so all three entries can be
    // triggered in a row.
    for (QAction* action : menu.actions())
        action->trigger();
    EXPECT_EQ(recording.calls, QStringList({"togglePause", "stop", "discard"}));
    menu.hide();

    item.updateStatusItem(State::paused);
    // The first entry follows the state at the time the menu is shown, so it reads Resume after a
    // pause.
    item.showRecordingMenu();
    EXPECT_EQ(menu.actions()[0]->text(), "Resume Recording");
    menu.hide();

    // While saving, clicks do nothing.
    recording.calls.clear();
    // Both a plain click and a context click are tried, since each has an effect in the other
    // recording states.
    item.updateStatusItem(State::finishing);
    item.activated(QSystemTrayIcon::Trigger);
    item.activated(QSystemTrayIcon::Context);
    EXPECT_TRUE(recording.calls.isEmpty());
}

// Only the plain click asks the capture to stop. A context click leaves the request as it was,
// hence the comparison with the value read beforehand.
TEST_F(StatusItemTest, AClickDuringAnIntervalCaptureAsksItToStop) {
    const bool before = interval.stopRequested();
    item.updateIntervalStatus(QString("1/5"));
    item.activated(QSystemTrayIcon::Context);
    EXPECT_EQ(interval.stopRequested(), before);
    item.activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(interval.stopRequested());
    EXPECT_FALSE(statusMenu.isVisible());
}

} // namespace
