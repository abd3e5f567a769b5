// perform(): each action reaches its subsystem's entry point, and the guards of the tools
// that read the screen run in their order (already running first, then access).
#include "capture/CaptureCoordinator.h"
#include "core/StandIn.h"
#include "design/HUD.h"
#include "desktop/DesktopIconsHider.h"
#include "library/HistoryWindowController.h"
#include "scrolling/ScrollCaptureController.h"
#include "shell/ActionDispatcher.h"
#include "shell/Services.h"
#include "tools/IntervalCapture.h"
#include "tools/MeasureTool.h"

#include <QApplication>
#include <QFileDialog>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class ActionDispatchTest : public ::testing::Test {
protected:
    void SetUp() override { StandIn::clearCalls(); }
    void TearDown() override {
        ScrollCaptureController::shared().active = false;
        IntervalCapture::shared().running = false;
        MeasureTool::shared().windows.clear();
    }

    Services services;
    ActionDispatcher dispatcher{services, {[this] { return access; }, [this] { ++prompts; }}};
    bool access = true;
    int prompts = 0;
};

TEST_F(ActionDispatchTest, EveryActionReachesItsEntryPoint) {
    const struct {
        AppAction action;
        const char* entry;
    } table[] = {
        {AppAction::scrollingCapture, nullptr}, // real: opens its selection, checked below
        {AppAction::recordScreen, "RecordingController.toggle"},
        {AppAction::recordGIF, "RecordingController.toggle(gif)"},
        {AppAction::pauseRecording, "RecordingController.togglePause"},
        {AppAction::pickColor, nullptr}, // real: the sampler, checked below
        {AppAction::measure, nullptr},   // real: the ruler, checked below
        {AppAction::intervalCapture, "IntervalCapture.start"},
        {AppAction::toggleDesktopIcons, nullptr}, // real: the hider, checked below
        {AppAction::restoreOverlay, ""},          // real: with no closed card it only says so
        {AppAction::openAnnotate, nullptr},       // the open panel, checked below
        {AppAction::openHistory, nullptr},        // the Library window, checked below
    };
    ASSERT_EQ(std::size(table) + 8, AppActions::allCases().size());
    // The scrolling capture's selection is answered "cancelled" at once.
    int selections = 0;
    ScrollCaptureController::Environment scrolling = ScrollCaptureController::Environment::system();
    scrolling.select = [&selections](const SelectionOverlayController::Configuration&) {
        ++selections;
        return QtFuture::makeReadyFuture(SelectionResult::cancelled());
    };
    ScrollCaptureController::shared().setEnvironment(scrolling);
    for (const auto& row : table) {
        StandIn::clearCalls();
        dispatcher.perform(row.action);
        if (row.entry)
            EXPECT_EQ(StandIn::calls(), *row.entry ? QStringList({row.entry}) : QStringList())
                << row.entry;
    }
    EXPECT_EQ(selections, 1);
    EXPECT_FALSE(ScrollCaptureController::shared().active) << "ended with the cancelled selection";
    // The icons are hidden. Without a display server the ruler's stills fail, which it
    // reports in the HUD, opening nothing.
    EXPECT_TRUE(DesktopIconsHider::shared().isHidden());
    DesktopIconsHider::shared().show(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !MeasureTool::shared().opening(); }, 2000));
    EXPECT_TRUE(MeasureTool::shared().windows.isEmpty());
    ASSERT_NE(HistoryWindowController::current(), nullptr);
    EXPECT_TRUE(HistoryWindowController::current()->window().isVisible());
    HistoryWindowController::current()->window().close();
    // "Open Image in Annotate…" asks for a file.
    QFileDialog* panel = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "annotateOpenDialog" && w->isVisible())
            panel = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(panel, nullptr);
    panel->reject();
    EXPECT_EQ(prompts, 0);
}

// The eight screenshot actions go to the capture coordinator, which checks access itself:
// without it, each asks once through the coordinator's own prompt and runs nothing.
TEST_F(ActionDispatchTest, ScreenshotActionsReachTheCaptureCoordinator) {
    CaptureCoordinator& coordinator = services.capture();
    const CaptureEnvironment saved = coordinator.environment();
    int capturePrompts = 0;
    CaptureEnvironment fake = saved;
    fake.screenAccess = [] { return false; };
    fake.showPermissionPrompt = [&capturePrompts] { ++capturePrompts; };
    coordinator.setEnvironment(fake);
    for (AppAction action :
         {AppAction::allInOne, AppAction::captureArea, AppAction::capturePreviousArea,
          AppAction::captureFullscreen, AppAction::captureWindow, AppAction::selfTimer,
          AppAction::captureText, AppAction::captureTranslate})
        dispatcher.perform(action);
    coordinator.setEnvironment(saved);
    EXPECT_EQ(capturePrompts, 8);
    EXPECT_EQ(prompts, 0);
    EXPECT_FALSE(coordinator.isBusy());
}

TEST_F(ActionDispatchTest, WithoutAccessTheScreenToolsPromptAndTheOthersDoNot) {
    access = false;
    for (AppAction action :
         {AppAction::scrollingCapture, AppAction::measure, AppAction::intervalCapture})
        dispatcher.perform(action);
    EXPECT_EQ(prompts, 3);
    EXPECT_TRUE(StandIn::calls().isEmpty());
    EXPECT_FALSE(ScrollCaptureController::shared().active) << "no flag set when access fails";

    for (AppAction action :
         {AppAction::pickColor, AppAction::toggleDesktopIcons, AppAction::restoreOverlay,
          AppAction::openAnnotate, AppAction::openHistory, AppAction::recordScreen})
        dispatcher.perform(action);
    EXPECT_EQ(prompts, 3);
    EXPECT_EQ(StandIn::calls(), QStringList({"RecordingController.toggle"}))
        << "the only stand-in among them";
    EXPECT_TRUE(DesktopIconsHider::shared().isHidden());
    DesktopIconsHider::shared().show(false);
    ASSERT_NE(HistoryWindowController::current(), nullptr);
    HistoryWindowController::current()->window().close();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "annotateOpenDialog")
            w->close();
}

TEST_F(ActionDispatchTest, AToolThatRunsIgnoresItsActionWithoutAPrompt) {
    access = false;
    ScrollCaptureController::shared().active = true;
    IntervalCapture::shared().running = true;
    QWidget ruler;
    MeasureTool::shared().windows << &ruler;
    for (AppAction action :
         {AppAction::scrollingCapture, AppAction::measure, AppAction::intervalCapture})
        dispatcher.perform(action);
    EXPECT_EQ(prompts, 0);
    EXPECT_TRUE(StandIn::calls().isEmpty());

    // A ruler window that has gone no longer counts as showing.
    access = true;
    MeasureTool::shared().windows = {QPointer<QWidget>(new QWidget)};
    delete MeasureTool::shared().windows.first().data();
    const QWidget* before = HUD::currentPanel();
    dispatcher.perform(AppAction::measure);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return HUD::currentPanel() && HUD::currentPanel() != before; }, 2000))
        << "the ruler ran and reported that it could not freeze the screen";
}

} // namespace
