// The welcome guide offscreen, on fake permission checks and a fake hot-key grabber: its
// footer and the flow between the steps, the permission cards for each state of the session,
// the shortcut caps, and the preferences step's switches.
#include "onboarding/OnboardingWindow.h"
#include "core/AppPaths.h"
#include "core/Defaults.h"
#include "core/settings/AppPrefs.h"
#include "design/AppActivation.h"
#include "design/WindowKeeper.h"
#include "design/controls/AccentSwitchStyle.h"
#include "design/controls/GhostButtonStyle.h"
#include "design/controls/KeyCap.h"
#include "design/controls/PrimaryButtonStyle.h"
#include "onboarding/OnboardingView.h"
#include "onboarding/OnboardingWindowController.h"
#include "onboarding/PermissionRow.h"
#include "onboarding/PermissionsStep.h"
#include "onboarding/PreferencesStep.h"
#include "onboarding/ShortcutCaps.h"
#include "onboarding/ShortcutsStep.h"
#include "onboarding/StepIndicator.h"
#include "onboarding/WelcomePanel.h"
#include "platform/session/Autostart.h"
#include "settings/GeneralSettings.h"
#include "settings/IntelligenceSettings.h"
#include "settings/SettingsFixture.h"
#include "settings/SettingsWindow.h"
#include "settings/SettingsWindowController.h"
#include "support/FakeNavigator.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>

namespace {

using Kind = PermissionRow::State::Kind;

// What the fake checks report; read on the status model's worker.
struct FakeSession {
    // Atomic because a test changes these values on its own thread while a read of the checks may
    // be under way. The starting values describe a session in which nothing is allowed yet.
    std::atomic<bool> screen{false};
    std::atomic<bool> input{false};
    std::atomic<AuthorizationStatus> mic{AuthorizationStatus::denied};
    std::atomic<AuthorizationStatus> camera{AuthorizationStatus::denied};
    // Raised by the screen check alone, so one round of checks counts once and the tests can tell
    // from it whether the session was read again.
    std::atomic<int> reads{0};

    // Builds the environment the permission status reads from. The lambdas keep `this` and look
    // the values up when called, so a test can change the session after `SetUp`, and the object
    // has to stay in place while the checks can still run.
    PermissionStatus::Environment environment() {
        PermissionStatus::Environment environment;
        // The check answers with the problem: `nullopt` means that the screen can be read, a
        // string says why it cannot.
        environment.checks.screenProblem = [this]() -> std::optional<QString> {
            ++reads;
            if (screen)
                return std::nullopt;
            return QString("no display");
        };
        // One flag answers for both sending input and reading keystrokes, so the tests allow or
        // refuse the two together.
        environment.checks.syntheticInput = [this] { return input.load(); };
        environment.checks.keystrokes = [this] { return input.load(); };
        environment.checks.microphone = [this] { return mic.load(); };
        environment.checks.camera = [this] { return camera.load(); };
        environment.recordScreenRequest = [] { return true; };
        // Notes the topic instead of showing help, so a test can compare which buttons were
        // pressed and in what order.
        environment.showHelp = [this](PermissionHelp::Topic topic, const PermissionState&) {
            helps << topic;
        };
        return environment;
    }
    QList<PermissionHelp::Topic> helps;
};

// KeyCap has no meta-object of its own: findChildren<KeyCap*> would find every widget.
QList<KeyCap*> keyCaps(const QWidget& widget) {
    QList<KeyCap*> caps;
    for (QWidget* child : widget.findChildren<QWidget*>())
        if (auto* cap = dynamic_cast<KeyCap*>(child))
            caps << cap;
    return caps;
}

// Runs the event loop until `done` holds, which lets answers from the worker reach the widgets.
// `done` is asked before the clock, so a condition already met returns true at once, and one met
// during the last pass still counts after the timeout.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(5);
    }
    return true;
}

class OnboardingTest : public ::testing::Test {
protected:
    // Connects the controller to fakes only: permission checks, navigator, model status and
    // relaunch all come from members of this fixture. No window is shown until a test calls
    // `open()`.
    void SetUp() override {
        OnboardingEnvironment environment;
        environment.permissions = session.environment();
        environment.shortcuts = fixture.store.get();
        // Counts the request, and passes it on to a real settings window if the test has set
        // `settings`. The pointer is looked up at the time of the call, so a test may set it after
        // `SetUp`.
        navigator.onOpenShortcutSettings = [this] {
            ++settingsOpened;
            if (settings)
                settings->open(SettingsPage::shortcuts);
        };
        environment.navigator = &navigator;
        environment.intelligenceAvailable = [this] { return aiAvailable; };
        environment.intelligenceStatus = [] { return QString("No model server is set"); };
        // Counted instead of carried out, as a real relaunch would end the test program.
        environment.relaunch = [this] { ++relaunches; };
        environment.defaults = fixture.defaults.get();
        onboarding = std::make_unique<OnboardingWindowController>(environment, windows);
    }
    void TearDown() override {
        // Null when the test has already ended the guide through its buttons or by closing it.
        if (OnboardingWindow* window = onboarding->window())
            window->close();
        // Carries out the deletions queued by `deleteLater()` now, while the store, defaults and
        // session the window works with still exist. The fixture's members are destroyed only
        // after `TearDown`.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A test that sets this points it at a controller on its own stack, which is gone by now.
        settings = nullptr;
    }

    // The guide, open, with the first answer of the checks read.
    OnboardingWindow& open() {
        onboarding->show();
        OnboardingWindow* window = onboarding->window();
        EXPECT_NE(window, nullptr);
        // The checks answer from a worker, so a freshly shown window has no state to compare yet.
        // Waiting here lets the tests start from cards that reflect the session.
        EXPECT_TRUE(waitFor([&] { return window->view().status().hasRead(); }));
        return *window;
    }
    // Requires the guide to be on step 0. The cast is unchecked, so on another step the reference
    // would have the wrong type.
    PermissionsStep& permissions(OnboardingWindow& window) {
        return *static_cast<PermissionsStep*>(window.view().stepContent());
    }
    // Reads the checks again and waits until the status tells what the session offers now
    // (a read under way when the session changed may answer with the old state first).
    void reread(OnboardingWindow& window) {
        // Only asks for a read; the answer arrives later through the event loop, hence the wait on
        // all four values below.
        PermissionStatus& status = window.view().status();
        status.refresh();
        EXPECT_TRUE(waitFor([&] {
            return status.screen() == session.screen && status.accessibility() == session.input &&
                   status.mic() == session.mic && status.camera() == session.camera;
        }));
    }

    // Declared first and so destroyed last: the controller gets plain pointers to the store and
    // the defaults that this object owns.
    SettingsFixture fixture;
    // The test's own keeper of the windows, the navigator the guide's Set Up goes through,
    // the guide's controller and the settings window Set Up opens (none unless a test makes
    // one).
    WindowKeeper windows;
    FakeNavigator navigator;
    std::unique_ptr<OnboardingWindowController> onboarding;
    SettingsWindowController* settings = nullptr;
    FakeSession session;
    // Read through the lambda set up in `SetUp`, so changing it later changes the answer the guide
    // gets.
    bool aiAvailable = false;
    int settingsOpened = 0;
    int relaunches = 0;

    // Reads the stored value, not the state of a window, so it can also be asked after the guide
    // has closed.
    bool completed() const {
        return fixture.defaults->boolValue(AppPrefs::onboardingCompleted.key());
    }
};

} // namespace

TEST_F(OnboardingTest, FooterMovesThroughTheStepsAndReturnPressesTheMainButton) {
    OnboardingWindow& window = open();
    OnboardingView& view = window.view();
    EXPECT_EQ(window.windowTitle(), "Welcome to Vistrel");
    EXPECT_EQ(window.size(), QSize(880, 600));
    EXPECT_EQ(view.welcomePanel().indicator().accessibleName(), "Step 1 of 3");

    // What the footer shows on a step. Continue and Skip belong to the first two steps and Start
    // to the last, while Back is missing on the first. `subtitle` holds only the opening words of
    // the text in the panel.
    struct Expected {
        int step;
        bool back, skip, next, start;
        const char* subtitle;
    };
    const Expected steps[] = {
        {0, false, true, true, false, "A few quick permissions"},
        {1, true, true, true, false, "Every capture is one shortcut away"},
        {2, true, false, false, true, "Pick what happens after each capture"},
    };
    for (const Expected& e : steps) {
        SCOPED_TRACE(e.step);
        // Stops the test here if a key press did not move the guide, as the remaining rows would
        // then be compared with the wrong step.
        ASSERT_EQ(view.step(), e.step);
        // `isHidden()` tells whether the button itself was hidden, whatever the visibility of its
        // parents, which is the choice the footer makes for a step.
        EXPECT_EQ(!view.backButton()->isHidden(), e.back);
        EXPECT_EQ(!view.skipButton()->isHidden(), e.skip);
        EXPECT_EQ(!view.continueButton()->isHidden(), e.next);
        EXPECT_EQ(!view.startButton()->isHidden(), e.start);
        EXPECT_TRUE(view.welcomePanel().subtitleShown().startsWith(e.subtitle));
        EXPECT_EQ(view.welcomePanel().indicator().accessibleName(),
                  QString("Step %1 of 3").arg(e.step + 1));
        // The key goes to the window, not to a button, so the window has to find the main button
        // itself. It is not sent on step 2, where it would end the guide before the checks below.
        if (e.step < 2)
            QTest::keyClick(&window, Qt::Key_Return);
    }
    // Back and forth: the shortcuts step again, and back to the end.
    view.backButton()->click();
    EXPECT_EQ(view.step(), 1);
    EXPECT_NE(dynamic_cast<ShortcutsStep*>(view.stepContent()), nullptr);
    view.continueButton()->click();
    ASSERT_NE(dynamic_cast<PreferencesStep*>(view.stepContent()), nullptr);

    // Return on the last step is Start Capturing: the guide ends.
    EXPECT_FALSE(completed());
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_TRUE(completed());
    // The controller lets go of the window at once, without waiting for its deferred deletion.
    EXPECT_EQ(onboarding->window(), nullptr);
}

TEST_F(OnboardingTest, SkipMarksTheGuideSeenBeforeTheWindowCloses) {
    OnboardingWindow& window = open();
    // Taken with the guide already open, so the count includes it and has to be one lower at the
    // end. The name hides the fixture's `open()` for the rest of this test.
    const int open = AppActivation::count();

    // What the window sees when it is asked to close.
    struct CloseSpy : QObject {
        explicit CloseSpy(const Defaults& defaults)
            : defaults(defaults) {}
        const Defaults& defaults;
        bool seenAtClose = false;
        bool eventFilter(QObject*, QEvent* event) override {
            // An event filter runs before the window handles the event, so this reads the stored
            // flag as it is at the moment the close arrives. A flag written by the window's own
            // close handling would come too late to be seen here.
            if (event->type() == QEvent::Close)
                seenAtClose = defaults.boolValue(AppPrefs::onboardingCompleted.key());
            // Lets the event go on to the window; returning true would swallow the close.
            return false;
        }
    } spy(*fixture.defaults);
    // The spy is a local of this test. Qt drops a filter when its object is destroyed, so it need
    // not be removed by hand.
    window.installEventFilter(&spy);
    window.view().skipButton()->click();
    EXPECT_TRUE(spy.seenAtClose);
    EXPECT_TRUE(completed());
    EXPECT_EQ(onboarding->window(), nullptr);
    EXPECT_EQ(AppActivation::count(), open - 1);
}

TEST_F(OnboardingTest, ClosingByTheWindowManagerMarksItSeenAndShowingAgainStartsOver) {
    OnboardingWindow& window = open();
    // Leaves step 0 first, as otherwise a guide that resumed where it was would look the same as
    // one that starts over.
    window.view().continueButton()->click();
    window.close();
    EXPECT_TRUE(completed());
    // Destroys the closed window before the next one is opened, so the count taken below no longer
    // depends on it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A second show() builds a fresh window on step 0; a third only raises it.
    const int before = AppActivation::count();
    OnboardingWindow& again = open();
    EXPECT_EQ(again.view().step(), 0);
    EXPECT_EQ(AppActivation::count(), before + 1);
    onboarding->show();
    // The same address and an unchanged count together show that the third call made no new
    // window.
    EXPECT_EQ(onboarding->window(), &again);
    EXPECT_EQ(AppActivation::count(), before + 1);
}

TEST_F(OnboardingTest, PermissionCardsFollowTheSession) {
    // One state of the session and what the three cards make of it. `input` decides the
    // accessibility card; `mic` and `camera` together decide the media card.
    struct Case {
        const char* name;
        bool screen, input;
        AuthorizationStatus mic, camera;
        // The ring marks the next thing to allow, so at most one card has it: the screen card
        // while the screen is refused, then the accessibility card, then none. The media card is
        // optional and goes without.
        bool screenRing, accessibilityRing;
        Kind screenKind, accessibilityKind, mediaKind;
        // Follows the screen alone: "Once allowed, try" while it is refused, "Try it now: press"
        // as soon as it can be read, even if input is still refused.
        const char* tryIt;
    };
    using A = AuthorizationStatus;
    const Case cases[] = {
        {"nothing allowed", false, false, A::denied, A::denied, true, false, Kind::needed,
         Kind::needed, Kind::optional, "Once allowed, try"},
        {"screen only", true, false, A::denied, A::denied, false, true, Kind::allowed, Kind::needed,
         Kind::optional, "Try it now: press"},
        {"screen and input", true, true, A::denied, A::denied, false, false, Kind::allowed,
         Kind::allowed, Kind::optional, "Try it now: press"},
        {"no microphone and no camera", true, true, A::restricted, A::restricted, false, false,
         Kind::allowed, Kind::allowed, Kind::absent, "Try it now: press"},
        {"only the microphone", true, true, A::authorized, A::denied, false, false, Kind::allowed,
         Kind::allowed, Kind::optional, "Try it now: press"},
        {"the microphone and no camera", true, true, A::authorized, A::restricted, false, false,
         Kind::allowed, Kind::allowed, Kind::allowed, "Try it now: press"},
        {"microphone and camera", true, true, A::authorized, A::authorized, false, false,
         Kind::allowed, Kind::allowed, Kind::allowed, "Try it now: press"},
    };
    // One window goes through all the states, so the cards have to change in place, including the
    // way back from an absent device to one that can be asked for.
    OnboardingWindow& window = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.screen = c.screen;
        session.input = c.input;
        session.mic = c.mic;
        session.camera = c.camera;
        // The four values are set one after the other and a polling read may catch a mixture, so
        // the cards are compared only after the status agrees with all of them.
        reread(window);
        PermissionsStep& step = permissions(window);
        EXPECT_EQ(step.screenRow().showsRing(), c.screenRing);
        EXPECT_EQ(step.accessibilityRow().showsRing(), c.accessibilityRing);
        EXPECT_FALSE(step.mediaRow().showsRing());
        EXPECT_EQ(step.screenRow().state().kind, c.screenKind);
        EXPECT_EQ(step.accessibilityRow().state().kind, c.accessibilityKind);
        EXPECT_EQ(step.mediaRow().state().kind, c.mediaKind);
        // A card ends in one of three ways: nothing at all for absent devices, an Allow button
        // while something can still be asked for, or the allowed mark.
        for (PermissionRow* row : {&step.screenRow(), &step.accessibilityRow(), &step.mediaRow()})
            if (row->state().kind == Kind::absent)
                EXPECT_TRUE(row->button() == nullptr && !row->showsAllowed());
            else if (row->state().kind != Kind::allowed)
                EXPECT_EQ(row->button()->text(), "Allow…");
            else
                EXPECT_TRUE(row->showsAllowed());
        // Saves a picture for a look when DUMP is set. A single row of the table has the
        // microphone restricted, so the file is written once.
        if (qEnvironmentVariableIsSet("DUMP") && c.mic == A::restricted)
            window.grab().save("/tmp/onboarding_no_devices.png");
        // A refused screen alone does not bring up the hint: it stays hidden until the user has
        // asked for the screen.
        EXPECT_TRUE(step.relaunchHint().isHidden());
        EXPECT_EQ(step.tryItText(), c.tryIt);
    }
}

// A device the machine does not have is named as missing and never asked for.
TEST(PermissionsStepMedia, AMissingDeviceIsNamedAndNotAskedFor) {
    using A = AuthorizationStatus;
    // `restricted` stands for a device that is not there. It is named in the detail and left out
    // of the decision, so the other device alone sets the kind: authorized with restricted is
    // allowed. With both present, one refusal is enough to keep the card optional.
    const struct {
        A mic, camera;
        const char* detail;
        Kind kind;
    } cases[] = {
        {A::restricted, A::restricted, "No microphone or camera found", Kind::absent},
        {A::authorized, A::restricted, "Optional. No camera found", Kind::allowed},
        {A::denied, A::restricted, "Optional. No camera found", Kind::optional},
        {A::restricted, A::authorized, "Optional. No microphone found", Kind::allowed},
        {A::restricted, A::denied, "Optional. No microphone found", Kind::optional},
        {A::authorized, A::denied, "Optional. Asked the first time you turn them on",
         Kind::optional},
        {A::authorized, A::authorized, "Optional. Asked the first time you turn them on",
         Kind::allowed},
    };
    for (const auto& c : cases) {
        // Works on the two statuses alone, so the combinations need neither a window nor a
        // session.
        const auto card = PermissionsStep::mediaCard(c.mic, c.camera);
        const std::string at = (toString(c.mic) + "/" + toString(c.camera)).toStdString();
        EXPECT_EQ(card.detail, c.detail) << at;
        EXPECT_EQ(card.state.kind, c.kind) << at;
    }
}

// Follows a request through its whole course: asking changes the card's button and text and brings
// up the hint, and a screen that becomes readable takes the hint away again and hands the ring on.
TEST_F(OnboardingTest, AskingForTheScreenWithoutItShowsHowAndTheRelaunchHint) {
    OnboardingWindow& window = open();
    PermissionsStep& step = permissions(window);
    EXPECT_EQ(step.screenRow().detail(), "Required for every screenshot and recording");
    step.screenRow().button()->click();
    // The click leads to the help at once, with no event loop in between, because the session
    // still reports the screen as unreadable.
    EXPECT_EQ(session.helps, QList{PermissionHelp::Topic::screen});
    EXPECT_EQ(step.screenRow().button()->text(), "Show How…");
    EXPECT_EQ(step.screenRow().detail(), "Follow the steps shown, then reopen the app");
    EXPECT_FALSE(step.relaunchHint().isHidden());
    // Searches by type inside the hint only, so the buttons of the cards cannot be picked up by
    // mistake.
    auto* reopen = step.relaunchHint().findChild<QAbstractButton*>();
    ASSERT_NE(reopen, nullptr);
    EXPECT_EQ(reopen->text(), "Reopen App");
    reopen->click();
    EXPECT_EQ(relaunches, 1);

    // The screen becomes readable: the hint goes, the ring moves on to the input row.
    session.screen = true;
    reread(window);
    EXPECT_TRUE(step.relaunchHint().isHidden());
    EXPECT_EQ(step.screenRow().state().kind, Kind::allowed);
    EXPECT_TRUE(step.accessibilityRow().showsRing());

    // The input row shows its help and reads again; the media row its own help.
    const int reads = session.reads;
    step.accessibilityRow().button()->click();
    // The new read runs on the worker, so the counter goes up some time after the click.
    EXPECT_TRUE(waitFor([&] { return session.reads > reads; }));
    step.mediaRow().button()->click();
    // The list grows over the whole test, so the first topic is still the one from the screen
    // card. With both devices refused, the media card asks for the microphone's help.
    EXPECT_EQ(session.helps,
              (QList{PermissionHelp::Topic::screen, PermissionHelp::Topic::accessibility,
                     PermissionHelp::Topic::microphone}));
}

TEST_F(OnboardingTest, PollingStopsWhenTheWindowHidesOrCloses) {
    OnboardingWindow& window = open();
    PermissionStatus& status = window.view().status();
    EXPECT_TRUE(status.isPolling());
    const int first = session.reads;
    // Two more reads, since a single one could have been under way already when `first` was taken.
    ASSERT_TRUE(waitFor([&] { return session.reads >= first + 2; }, 4000)) << "no polling";

    // Hiding is tested apart from closing: the status object stays alive here and has to take up
    // polling again when the window returns.
    window.hide();
    EXPECT_FALSE(status.isPolling());
    window.show();
    EXPECT_TRUE(status.isPolling());

    window.close();
    // The status belongs to the window's view, so the reference above must not be used from here
    // on. What follows goes by the session's counter instead.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(onboarding->window(), nullptr);
    QTest::qWait(100); // a read under way when it closed
    const int atClose = session.reads;
    // The same check expected two further reads within four seconds while the window was open, so
    // a poll that had survived the close would have time to show up here.
    QTest::qWait(2500);
    EXPECT_EQ(session.reads, atClose);
}

TEST_F(OnboardingTest, CapsShowTheCurrentShortcutOrNotSet) {
    using S = Shortcut;
    // The caps come in a fixed order, Meta, Ctrl, Alt, Shift and then the key. `command` is shown
    // as Ctrl, `option` as Alt and `control` as Meta, and the layout turns the key code 18 into
    // "1".
    EXPECT_EQ(ShortcutCaps::caps(S(18, S::command | S::option | S::shift), fixture.layout.get()),
              QStringList({"Ctrl", "Alt", "Shift", "1"}));
    // `control` is written last here but its Meta cap still comes first: the order does not depend
    // on how the flags are combined.
    EXPECT_EQ(ShortcutCaps::caps(S(18, S::command | S::option | S::shift | S::control),
                                 fixture.layout.get()),
              QStringList({"Meta", "Ctrl", "Alt", "Shift", "1"}));
    // Without modifiers the key is the only cap.
    EXPECT_EQ(ShortcutCaps::caps(S(105, 0), fixture.layout.get()), QStringList({"Print"}));

    ShortcutStore& store = *fixture.store;
    ShortcutCaps caps(AppAction::allInOne, true, &store);
    EXPECT_EQ(caps.accessibleName(), "Shortcut Ctrl+Alt+Shift+1");
    const QList<KeyCap*> keys = keyCaps(caps);
    ASSERT_EQ(keys.size(), 4);
    EXPECT_DOUBLE_EQ(keys.first()->scale(), 0.88);

    // Removes the shortcut while the widget exists. The checks follow without running the event
    // loop, so the caps have to be replaced during this call.
    store.set(std::nullopt, AppAction::allInOne);
    EXPECT_TRUE(caps.shown().isEmpty());
    // The old caps must be gone from the widget's children, not just hidden, since `keyCaps` would
    // still find hidden ones.
    EXPECT_TRUE(keyCaps(caps).isEmpty());
    auto* none = caps.findChild<QLabel*>();
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->text(), "Not set");
}

TEST_F(OnboardingTest, ANewShortcutShowsAtOnceInTheListAndTheTryItRow) {
    using S = Shortcut;
    OnboardingWindow& window = open();
    ShortcutCaps& tryIt = permissions(window).tryItCaps();
    // Adds `control` to the shortcut while the step is open: the row grows from four caps to five,
    // and its accessible name changes with it.
    fixture.store->set(S(18, S::command | S::option | S::shift | S::control), AppAction::allInOne);
    const QStringList five{"Meta", "Ctrl", "Alt", "Shift", "1"};
    EXPECT_EQ(tryIt.shown(), five);
    EXPECT_EQ(keyCaps(tryIt).size(), 5);
    EXPECT_EQ(tryIt.accessibleName(), "Shortcut Meta+Ctrl+Alt+Shift+1");

    window.view().continueButton()->click();
    // The rows of the list carry the name of their action as object name, which is how a single
    // one is found.
    auto* firstRow = window.view().stepContent()->findChild<ShortcutCaps*>("allInOne");
    ASSERT_NE(firstRow, nullptr);
    // This row was looked up after the change, so it shows that the list starts from the store's
    // current value. The next change tests the update of a row already on screen.
    EXPECT_EQ(firstRow->shown(), five);
    fixture.store->set(S(19, S::command | S::shift), AppAction::allInOne);
    EXPECT_EQ(firstRow->shown(), QStringList({"Ctrl", "Shift", "2"}));
    window.view().backButton()->click();
    // The step's content is fetched again after going back, instead of using `tryIt` from before
    // the guide moved on.
    EXPECT_EQ(permissions(window).tryItCaps().shown(), QStringList({"Ctrl", "Shift", "2"}));

    EXPECT_EQ(ShortcutsStep::hintText(),
              "Prefer Print, Shift+Print and Alt+Print? Move the desktop's screenshot keys over "
              "to Vistrel.");
    EXPECT_EQ(ShortcutsStep::actions().size(), 6);
}

// Coming back from the settings window, the store reports a change while the rows are on
// screen: every row keeps its caps, on screen and at their size, changed or not.
TEST_F(OnboardingTest, RowsOnScreenKeepTheirCapsWhenTheStoreChanges) {
    using S = Shortcut;
    OnboardingWindow& window = open();
    window.view().continueButton()->click();
    QWidget* step = window.view().stepContent();
    // The step slides in, so sizes and positions are taken only once it has arrived at the origin
    // of its parent.
    ASSERT_TRUE(waitFor([&] { return step->isVisible() && step->pos() == QPoint(0, 0); }));
    const QList<ShortcutCaps*> rows = step->findChildren<ShortcutCaps*>();
    ASSERT_EQ(rows.size(), 6);
    QHash<ShortcutCaps*, QSize> sizes;
    // Remembered before the store changes, to be compared with the rows whose shortcut stays the
    // same.
    for (ShortcutCaps* row : rows)
        sizes.insert(row, row->size());

    fixture.store->refreshSystemReserved(); // what showing the Shortcuts page does
    // Changes one action out of six. The other rows hear of the change as well and must come out
    // of it looking the same.
    fixture.store->set(S(19, S::command | S::shift), AppAction::captureText);
    // Lets pending layout and paint events run, so the geometry below is the one the user would
    // see.
    QApplication::processEvents();
    for (ShortcutCaps* row : rows) {
        const QList<KeyCap*> caps = keyCaps(*row);
        // Compares the widgets with the texts the row claims to show, so caps left over from
        // before or not yet rebuilt are noticed.
        EXPECT_EQ(caps.size(), row->shown().size()) << row->objectName().toStdString();
        // The changed row is left out, as its new shortcut may need a different width.
        if (row->objectName() != "captureText")
            EXPECT_EQ(row->size(), sizes.value(row)) << row->objectName().toStdString();
        EXPECT_GT(row->width(), 0) << row->objectName().toStdString();
        for (KeyCap* cap : caps) {
            EXPECT_TRUE(cap->isVisible()) << row->objectName().toStdString();
            // A cap that exists and is visible could still lie outside a row that has collapsed,
            // so its place is checked too.
            EXPECT_TRUE(row->rect().contains(cap->geometry())) << row->objectName().toStdString();
        }
    }
    EXPECT_EQ(step->findChild<ShortcutCaps*>("captureText")->shown(),
              QStringList({"Ctrl", "Shift", "2"}));
}

TEST_F(OnboardingTest, SetUpBringsTheOpenSettingsWindowForwardOnItsShortcutsPage) {
    // Uses the fixture's keeper, the same one the guide's controller works with, so both windows
    // are kept as in one application.
    SettingsWindowController opened(fixture.environment, windows);
    settings = &opened;
    // Starts on another page than the one Set Up asks for, so the switch to Shortcuts can be told
    // apart from a window that was there already.
    opened.open(SettingsPage::general);
    SettingsWindow* existing = opened.window();
    ASSERT_NE(existing, nullptr);
    // Counted after the settings window opened and before the guide does. The name hides the
    // fixture's keeper for the rest of this test.
    const int windows = AppActivation::count();

    OnboardingWindow& window = open();
    window.view().continueButton()->click();
    auto* setUp = window.view().stepContent()->findChild<QAbstractButton*>("setUp");
    ASSERT_NE(setUp, nullptr);
    EXPECT_EQ(setUp->text(), "Set Up…");
    setUp->click();
    EXPECT_EQ(settingsOpened, 1);
    // The same address as before: the request reused the open window instead of building a second
    // one.
    EXPECT_EQ(opened.window(), existing);
    EXPECT_EQ(existing->pageShown(), SettingsPage::shortcuts);
    EXPECT_EQ(AppActivation::count(), windows + 1) << "only the guide was added";
    // Closed while its controller, a local of this test, still exists.
    existing->close();
}

TEST_F(OnboardingTest, WithoutAModelTheTitlesSwitchIsOffLimitsAndKeepsItsValue) {
    // Stores false explicitly, so a click that got through would show up as true in the defaults.
    fixture.defaults->setBool("aiAutoTitles", false);
    // The step takes, in this order, whether a model is available, the text for when it is not,
    // the autostart entry (null when there is none) and the defaults.
    PreferencesStep step({[] { return false; }, [] { return QString("No model server is set"); },
                          nullptr, fixture.defaults.get()});
    step.resize(480, 400);
    step.show();
    // The switches are found by position: 3 is the automatic titles, 4 the launch at login.
    AccentSwitchStyle* titles = step.switches().at(3);
    EXPECT_FALSE(titles->isEnabled());
    EXPECT_EQ(step.titlesDetail(), "No model server is set");
    // Aims at the middle of the track, where a click would flip the switch if it were enabled.
    QTest::mouseClick(titles, Qt::LeftButton, {}, titles->trackRect().center().toPoint());
    EXPECT_FALSE(titles->isChecked());
    // `optionalBool` would be empty for a key without a value, so this also shows that the stored
    // false was not removed.
    EXPECT_EQ(fixture.defaults->optionalBool("aiAutoTitles"), false);

    PreferencesStep withModel(
        {[] { return true; }, [] { return QString(); }, nullptr, fixture.defaults.get()});
    // This step is not shown, so the switch has to have its state from construction. It is usable
    // although the stored value is false: availability and value are separate.
    EXPECT_TRUE(withModel.switches().at(3)->isEnabled());
    EXPECT_EQ(withModel.titlesDetail(), "Made by the model on this computer, never leaves it");
    // No autostart: launch at login cannot be changed.
    EXPECT_FALSE(withModel.switches().at(4)->isEnabled());
}

// The titles row asks the model when the step opens: a server set up since the last check
// makes the switch usable; one gone since makes it look off and disabled.
TEST_F(OnboardingTest, TheTitlesRowChecksTheModelWhenTheStepOpens) {
    fixture.defaults->setBool("aiAutoTitles", true);
    for (const bool now : {true, false}) {
        SCOPED_TRACE(now);
        // The immediate answer is the opposite of what the check at the end finds, so the switch
        // can reach `now` only if the step ran that check and went by its outcome.
        PreferencesStep step(
            {[now] { return !now; }, [] { return QString("No model server is set"); }, nullptr,
             fixture.defaults.get(), [now] { return QtFuture::makeReadyFuture(now); }});
        step.resize(480, 400);
        step.show();
        AccentSwitchStyle* titles = step.switches().at(3);
        // The outcome comes through a future and may be applied only once the event loop runs, so
        // the state is waited for.
        ASSERT_TRUE(QTest::qWaitFor([&] { return titles->isEnabled() == now; }, 2000));
        EXPECT_EQ(step.titlesDetail(), now ? "Made by the model on this computer, never leaves it"
                                           : "No model server is set");
        // A missing model changes only how the switch looks. If it changed the checked state as
        // well, the user's choice would be lost by the time a server is back.
        EXPECT_TRUE(titles->isChecked()) << "the stored value stays";
        // When usable, the thumb slides to the on position, so the end of the movement is awaited.
        // When disabled, it has to stand at 0 although the switch is still checked.
        if (now)
            EXPECT_TRUE(QTest::qWaitFor([&] { return titles->thumbPosition() > 0.99; }, 2000));
        else
            EXPECT_EQ(titles->thumbPosition(), 0) << "a disabled switch looks off";
        if (qEnvironmentVariableIsSet("DUMP") && !now)
            step.grab().save("/tmp/onboarding_titles_disabled.png");
    }
}

TEST_F(OnboardingTest, LaunchAtLoginTurnsBackOffWhenTheEntryCannotBeWritten) {
    QTemporaryDir config;
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    // Sends the autostart entry to a temporary folder, so the test leaves the user's own
    // untouched. The old value is put back at the end.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    // A file where the autostart folder belongs: no entry can be written, even as root.
    QFile blocker(config.path() + "/autostart");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Autostart autostart("/opt/vistrel/bin/vistrel");

    // The two model functions are left empty, as only the login switch matters here. Passing an
    // autostart object is what makes that switch usable.
    PreferencesStep step({{}, {}, &autostart, fixture.defaults.get()});
    step.resize(480, 400);
    step.show();
    AccentSwitchStyle* launch = step.switches().at(4);
    ASSERT_TRUE(launch->isEnabled());
    EXPECT_FALSE(launch->isChecked());
    QTest::mouseClick(launch, Qt::LeftButton, {}, launch->trackRect().center().toPoint());
    // The click did turn the switch on, but the entry could not be written. The switch then
    // follows what is really there, not what was asked for.
    EXPECT_FALSE(launch->isChecked());
    EXPECT_FALSE(autostart.isEnabled());

    // Where it can be written, the switch stays on and the entry is there.
    QFile::remove(config.path() + "/autostart");
    // The same switch is pressed again without reopening the step, so the earlier failure must not
    // have left it stuck.
    QTest::mouseClick(launch, Qt::LeftButton, {}, launch->trackRect().center().toPoint());
    EXPECT_TRUE(launch->isChecked());
    EXPECT_TRUE(autostart.isEnabled());
    qputenv("XDG_CONFIG_HOME", saved);
}

TEST_F(OnboardingTest, EachSwitchWritesTheKeyOfItsSettingsPage) {
    aiAvailable = true;
    // The real settings pages are built beside the guide's step to compare the keys the two sides
    // use.
    GeneralSettings general(fixture.environment);
    fixture.aiReady = true;
    IntelligenceSettings intelligence(fixture.environment);
    PreferencesStep step(
        {[] { return true; }, [] { return QString(); }, nullptr, fixture.defaults.get()});
    step.resize(480, 400);
    step.show();
    // Ties a switch of the step, by its position, to the key it writes, its state before the click
    // and the settings page that has the same setting.
    const struct {
        int index;
        const char* key;
        bool initially;
        QWidget* page;
    } rows[] = {
        {0, "afterCaptureShowOverlay", true, &general},
        {1, "afterCaptureCopy", false, &general},
        {2, "playSound", true, &general},
        {3, "aiAutoTitles", true, &intelligence},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        AccentSwitchStyle* toggle = step.switches().at(row.index);
        EXPECT_EQ(toggle->isChecked(), row.initially);
        // The switches of the settings pages carry their key as object name, so finding one by the
        // key shows that both places mean the same setting.
        EXPECT_NE(row.page->findChild<AccentSwitchStyle*>(row.key), nullptr)
            << "the settings page has no switch on this key";
        QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->trackRect().center().toPoint());
        // The value has to be stored under the key and be the opposite of the first state:
        // "afterCaptureCopy" starts off and is true after the click.
        EXPECT_EQ(fixture.defaults->optionalBool(row.key), !row.initially);
    }
}

// Every text of every step fits where it is laid out, and the steps render for a look.
// VISTREL_SHOTS_DIR keeps the pictures.
TEST_F(OnboardingTest, EveryStepFitsItsTexts) {
    session.screen = false;
    OnboardingWindow& window = open();
    window.view().welcomePanel().setAppeared(1);
    // Empty when the variable is not set, in which case the pictures are still rendered and
    // measured but not saved.
    const QString shots = qEnvironmentVariable("VISTREL_SHOTS_DIR");
    const char* names[] = {"step0-permissions", "step1-shortcuts", "step2-preferences"};
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        if (step == 0)
            permissions(window).screenRow().button()->click(); // with the relaunch hint
        QTest::qWait(600);                                     // the slide has ended
        // Removes widgets still queued for deletion, so the labels of the step just left are not
        // measured along with the new ones.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QLabel* label : window.findChildren<QLabel*>()) {
            // Hidden and empty labels take no part: they may have no useful size, and nobody sees
            // them cut off.
            if (!label->isVisibleTo(&window) || label->text().isEmpty())
                continue;
            // A wrapping label fits any width but needs more height as it gets narrower, so it is
            // asked for the height at the width it was given. A single-line label has to get its
            // full size hint.
            const QSize need = label->wordWrap()
                                   ? QSize(label->width(), label->heightForWidth(label->width()))
                                   : label->sizeHint();
            EXPECT_GE(label->width(), need.width()) << label->text().toStdString();
            EXPECT_GE(label->height(), need.height()) << label->text().toStdString();
            // Inside the window, not cut by a parent.
            const QRect inWindow(label->mapTo(&window, QPoint(0, 0)), label->size());
            // The position is translated to the window's coordinates first, because a label's own
            // geometry is relative to its parent and says nothing about the edge of the window.
            EXPECT_TRUE(window.rect().contains(inWindow)) << label->text().toStdString();
        }
        // Every button shows whole (a button added to a shown card must be shown too).
        for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
            // Skips buttons that were hidden on purpose and those inside a part that is not on
            // show. The rest must be visible and at least as wide as their text asks for.
            if (button->isHidden() || !button->parentWidget()->isVisibleTo(&window))
                continue;
            EXPECT_TRUE(button->isVisibleTo(&window)) << button->text().toStdString();
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
        }
        const QImage shot = window.grab().toImage();
        // The picture is measured in device pixels: at a ratio of 2 it is 1760 by 1200.
        EXPECT_EQ(shot.size(), QSize(880, 600) * shot.devicePixelRatio());
        if (!shots.isEmpty())
            shot.save(shots + "/" + names[step] + ".png");
        // Moves on to the step of the next pass. The last step has no Continue button, so the loop
        // ends there with the guide still open and `TearDown` closes it.
        if (step < 2)
            window.view().continueButton()->click();
    }
}
