// perform(): each action reaches its subsystem's entry point, and the guards of the tools
// that read the screen run in their order (already running first, then access).
#include "capture/flow/CaptureCoordinator.h"
#include "design/HUD.h"
#include "desktop/DesktopIconsHider.h"
#include "library/HistoryWindowController.h"
#include "recording/session/RecordingController.h"
#include "scrolling/ScrollCaptureController.h"
#include "shell/ActionDispatcher.h"
#include "shell/DisplayServices.h"
#include "shell/Services.h"
#include "support/TestServices.h"
#include "tools/IntervalCapture.h"
#include "tools/MeasureTool.h"

#include <QApplication>
#include <QFileDialog>
#include <QPromise>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class ActionDispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Interval capture's selection is answered here: it stays open until the test ends.
        IntervalCapture::Environment fake = services.interval().environment();
        fake.select = [this](const SelectionOverlayController::Configuration&) {
            ++selections;
            selection = std::make_unique<QPromise<SelectionResult>>();
            selection->start();
            return selection->future();
        };
        services.interval().setEnvironment(fake);
        // The recording session is asked for screen access and refused: it prompts.
        RecordingController::Environment recording = services.recording().environment();
        recording.screenAccess = [this] {
            ++recordingAccessChecks;
            return false;
        };
        recording.showPermissionPrompt = [this] { ++recordingPrompts; };
        services.recording().setEnvironment(recording);
    }
    void TearDown() override {
        if (selection) {
            selection->addResult(SelectionResult::cancelled());
            selection->finish();
            QTest::qWaitFor([this] { return !services.interval().busy(); }, 5000);
        }
        services.measure().windows.clear();
    }

    int recordingAccessChecks = 0;
    int recordingPrompts = 0;
    std::unique_ptr<QPromise<SelectionResult>> selection;
    int selections = 0;

    TestServices app;
    Services& services = app.services;
    ActionDispatcher dispatcher{services, {[this] { return access; }, [this] { ++prompts; }}};
    bool access = true;
    int prompts = 0;
};

TEST_F(ActionDispatchTest, EveryActionReachesItsEntryPoint) {
    const AppAction table[] = {
        AppAction::scrollingCapture,   // opens its selection, checked below
        AppAction::recordScreen,       // asks for access, counted below
        AppAction::recordGIF,          // the same
        AppAction::pauseRecording,     // nothing runs, nothing to pause
        AppAction::pickColor,          // the sampler, checked below
        AppAction::measure,            // the ruler, checked below
        AppAction::intervalCapture,    // its selection overlay, counted below
        AppAction::toggleDesktopIcons, // the hider, checked below
        AppAction::restoreOverlay,     // with no closed card it only says so
        AppAction::openAnnotate,       // the open panel, checked below
        AppAction::openHistory,        // the Library window, checked below
    };
    ASSERT_EQ(std::size(table) + 8, AppActions::allCases().size());
    // The scrolling capture's selection is answered "cancelled" at once.
    int scrollingSelections = 0;
    ScrollCaptureController::Environment scrolling = ScrollCaptureController::Environment::system(
        *app.defaults, services.display().capture(), services.display().overlaySources(),
        services.display().connection());
    scrolling.select = [&scrollingSelections](const SelectionOverlayController::Configuration&) {
        ++scrollingSelections;
        return QtFuture::makeReadyFuture(SelectionResult::cancelled());
    };
    services.scrollCapture().setEnvironment(scrolling);
    for (AppAction action : table)
        dispatcher.perform(action);
    EXPECT_EQ(selections, 1);
    EXPECT_EQ(scrollingSelections, 1);
    EXPECT_EQ(recordingAccessChecks, 2) << "both record actions begin a recording";
    EXPECT_EQ(recordingPrompts, 2);
    EXPECT_EQ(services.recording().state(), RecordingController::State::idle);
    EXPECT_FALSE(services.scrollCapture().active) << "ended with the cancelled selection";
    // The icons are hidden. Without a display server the ruler's stills fail, which it
    // reports in the HUD, opening nothing.
    EXPECT_TRUE(services.iconsHider().isHidden());
    services.iconsHider().show(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !services.measure().opening(); }, 2000));
    EXPECT_TRUE(services.measure().windows.isEmpty());
    EXPECT_TRUE(services.interval().busy());
    ASSERT_NE(HistoryWindowController::current(services.windows()), nullptr);
    EXPECT_TRUE(HistoryWindowController::current(services.windows())->window().isVisible());
    HistoryWindowController::current(services.windows())->window().close();
    // "Open Image in Annotate…" asks for a file.
    QFileDialog* panel = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "annotateOpenDialog" && w->isVisible())
            panel = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(panel, nullptr);
    // Asking again brings that panel forward rather than opening a second one.
    dispatcher.perform(AppAction::openAnnotate);
    int panels = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        panels += w->objectName() == "annotateOpenDialog" && w->isVisible() ? 1 : 0;
    EXPECT_EQ(panels, 1);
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
    EXPECT_FALSE(services.scrollCapture().active) << "no flag set when access fails";

    for (AppAction action :
         {AppAction::pickColor, AppAction::toggleDesktopIcons, AppAction::restoreOverlay,
          AppAction::openAnnotate, AppAction::openHistory, AppAction::recordScreen})
        dispatcher.perform(action);
    EXPECT_EQ(prompts, 3) << "recording asks for access itself";
    EXPECT_EQ(recordingPrompts, 1);
    EXPECT_TRUE(services.iconsHider().isHidden());
    services.iconsHider().show(false);
    ASSERT_NE(HistoryWindowController::current(services.windows()), nullptr);
    HistoryWindowController::current(services.windows())->window().close();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "annotateOpenDialog")
            w->close();
}

TEST_F(ActionDispatchTest, AToolThatRunsIgnoresItsActionWithoutAPrompt) {
    services.interval().start(); // selecting: busy until the selection is answered
    ASSERT_EQ(selections, 1);
    access = false;
    services.scrollCapture().active = true;
    QWidget ruler;
    services.measure().windows << &ruler;
    for (AppAction action :
         {AppAction::scrollingCapture, AppAction::measure, AppAction::intervalCapture})
        dispatcher.perform(action);
    EXPECT_EQ(prompts, 0);
    EXPECT_EQ(selections, 1);

    // A ruler window that has gone no longer counts as showing.
    access = true;
    services.measure().windows = {QPointer<QWidget>(new QWidget)};
    delete services.measure().windows.first().data();
    const QWidget* before = HUD::currentPanel();
    dispatcher.perform(AppAction::measure);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return HUD::currentPanel() && HUD::currentPanel() != before; }, 2000))
        << "the ruler ran and reported that it could not freeze the screen";
}

} // namespace
