// The recording session over fake capture sources, a fake selection and a fake clock: the
// start road's exits, pause and resume with the elapsed time, the stop road's outcomes
// (finished, GIF, Studio, discarded, empty, failed start) and the files each leaves.
#include "recording/session/RecordingController.h"
#include "FakeCameraSession.h"
#include "FakeCaptureSources.h"
#include "capture/core/CaptureError.h"
#include "core/Defaults.h"
#include "design/RegionBorder.h"
#include "export/MediaExport.h"
#include "history/HistoryStore.h"
#include "recording/core/MediaImport.h"
#include "recording/core/RecPrefs.h"
#include "recording/core/ScreenRecorder.h"
#include "recording/session/RecordingSetupModel.h"
#include "recording/session/RecordingSetupPanel.h"
#include "recording/session/WebcamBubble.h"
#include "util/VideoInfo.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using State = RecordingController::State;
using Selection = RecordingController::Selection;
using Toggle = RecordingSetupModel::Toggle;

// What the tests keep of a message; the fake environment drops the other two arguments.
struct Message {
    QString title, detail;
};

// Capture sources whose screen cannot be recorded: the area is too small.
class TooSmallSources final : public CaptureSources {
public:
    // Throwing here makes the start fail after the setup bar has been answered. The code
    // emptySelection is what the user later reads as "Nothing was selected."
    Screen screen(DisplayID, const std::optional<QRectF>&, const QList<quint32>&,
                  const RecordingOptions&) override {
        throw CaptureError(CaptureError::Code::emptySelection);
    }
    std::unique_ptr<ScreenFrameSource> frameSource(const ScreenFrameSettings&) override {
        return nullptr;
    }
    std::unique_ptr<AudioSource> audioSource(AudioSourceKind,
                                             const std::optional<QString>&) override {
        return nullptr;
    }
    std::exception_ptr frameSourceError(FrameSourceFailure, const QString&) override {
        return nullptr;
    }
    void playStart() override {}
    void playStop() override {}
};

// Runs a real controller whose surroundings are lambdas over the members below. A test steers the
// session by setting members such as selection, access or clock, and afterwards reads what the
// lambdas collected in states, messages, cards, studio and the other lists.
class RecordingControllerTest : public ::testing::Test {
protected:
    // Some tests call this again part-way to begin a new session, so it resets the steering flags
    // and the collected lists. It does not renew store, dir or access: library items of an earlier
    // run would still be there, and a test that changes access has to put it back.
    void SetUp() override {
        // Each run begins with fresh defaults (tests run several from one fixture).
        controller.reset();
        // The old controller was given a raw pointer to the old store through env.settings, so it
        // has to be gone before this assignment destroys that store.
        defaults = Defaults::inMemory();
        RecPrefs::registerDefaults(*defaults);
        // Replaces the registered countdown of 3; a test that wants a countdown sets its own, as
        // the cancelled one does with 2.
        defaults->setInteger("recCountdown", 0);
        defaults->setBool("recClicks", false);
        screen = QGuiApplication::primaryScreen();
        states.clear();
        messages.clear();
        shortcuts.clear();
        cards.clear();
        studio.clear();
        hints.clear();
        countdowns.clear();
        countdownCompletes = true;
        iconsHidden = false;
        tooSmall = false;
        prompts = 0;
        // A start other than 0 tells a time difference from a plain reading: 103 on the clock must
        // come out as 3 seconds.
        clock = 100;
        selection = Selection();
        selection.kind = Selection::Kind::area;
        // The area equals the whole screen, a case in which the controller shows no border. The
        // border test insets it.
        selection.rect = QRectF(screen->geometry());
        selection.screen = screen;
        controller = std::make_unique<RecordingController>(environment());
        // states collects changes, so the idle state a new controller begins in is not in the list
        // and the first entry of a normal run is preparing.
        controller->onStateChange = [this](State state) { states << state; };
    }
    void TearDown() override { controller.reset(); }

    // The lambdas read the members when they are called, not when they are made, so a test may
    // still change selection, tooSmall or clock after SetUp. env.settings is different: it takes
    // the pointer at once, so replacing defaults calls for a new controller.
    RecordingController::Environment environment() {
        RecordingController::Environment env;
        env.screenAccess = [this] { return access; };
        env.showPermissionPrompt = [this] { ++prompts; };
        // The future is already finished, so the selection is answered without any user step. A
        // default Selection stands for a cancelled one.
        env.select = [this](const QString& hint, bool) {
            hints << hint;
            return QtFuture::makeReadyFuture(selection);
        };
        // Calls done before returning, so the controller has to cope with an answer that arrives
        // inside its own call. False means the countdown was cancelled.
        env.countdown = [this](int seconds, const QRectF&, QObject*,
                               std::function<void(bool)> done) {
            countdowns << seconds;
            done(countdownCompletes);
        };
        env.displayID = [](QScreen*) { return DisplayID(1); };
        env.sources = [this]() -> CaptureSources& {
            if (tooSmall)
                return small;
            return sources;
        };
        env.microphoneAccess = [] { return QtFuture::makeReadyFuture(true); };
        env.iconsHidden = [this] { return iconsHidden; };
        // iconsHidden plays the part of the desktop: hiding sets it, showing clears it, and the
        // controller reads it through env.iconsHidden. Its value after a session therefore shows
        // whether the icons were brought back.
        env.hideIcons = [this] {
            iconsHidden = true;
            return QtFuture::makeReadyFuture();
        };
        env.showIcons = [this] { iconsHidden = false; };
        env.iconWindowNumbers = [] { return QList<quint32>(); };
        env.runShortcut = [this](const QString& name) {
            shortcuts << name;
            return QtFuture::makeReadyFuture();
        };
        // The camera choice is granted at once, so a test can turn the camera on without a
        // permission question or a real device.
        env.makeBubble = [this] {
            return std::make_unique<WebcamBubble>(
                std::make_unique<FakeCameraSession>(), *defaults, [] {
                    return QtFuture::makeReadyFuture(
                        MediaDevices::CameraChoice{DeviceProbe::CameraAccess::granted, "fake"});
                });
        };
        env.store = [this]() -> HistoryStore& { return store; };
        env.openStudio = [this](const QString& video) { studio << video; };
        env.presentCard = [this](const ImportedMedia& media) { cards << media; };
        env.message = [this](const QString& title, const QString& detail, const QString&, double) {
            messages << Message{title, detail};
        };
        // Time stands still until a test assigns clock; the real time spent in spin does not move
        // it.
        env.now = [this] { return clock; };
        env.settings = defaults.get();
        return env;
    }

    // Runs the event loop until the state is reached and returns false on timeout. A state that
    // lasts only a moment can slip between two checks, so the tests look up the full sequence in
    // states instead.
    bool waitForState(State state, int timeoutMs = 20000) {
        return QTest::qWaitFor([&] { return controller->state() == state; }, timeoutMs);
    }
    // Lets real time pass with events still being handled, so the session goes on recording
    // meanwhile. A plain sleep would hold up work queued on this thread.
    void spin(int ms) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // Starts a recording through the setup bar with `choices` applied to it.
    bool record(bool gif = false, const std::function<void(RecordingSetupModel&)>& choose = {}) {
        // Opens the bar, applies the choices, presses start and waits for recording. It returns
        // false when the session ends early, so the tests for failed or cancelled starts work the
        // bar themselves.
        controller->toggle(gif);
        if (!QTest::qWaitFor([&] { return controller->setupPanel() != nullptr; }, 5000))
            return false;
        // The choices have to be made on the model before onStart, which sets the recording going.
        RecordingSetupModel* model = controller->setupPanel()->model();
        if (choose)
            choose(*model);
        model->onStart();
        return waitForState(State::recording);
    }
    bool stopAndWait() {
        controller->stop();
        // The limit is longer than for other states because finishing includes turning the video
        // into a GIF when one was asked for.
        return waitForState(State::idle, 60000);
    }
    QStringList filesOf(const QString& output) const {
        // completeBaseName drops the last suffix alone, so X.mov gives X and the pattern X.* also
        // finds companions such as X.cursor.json and X.camera-raw.mp4, hidden files included.
        const QString base = QFileInfo(output).completeBaseName();
        return QDir(dir.path()).entryList({base + ".*"}, QDir::Files | QDir::Hidden);
    }
    QStringList titles() const {
        QStringList list;
        for (const Message& m : messages)
            list << m.title;
        return list;
    }

    // Must come before store, which is built on its path. Members are destroyed in reverse order,
    // so the folder is deleted after the store is gone.
    QTemporaryDir dir;
    // The library's own defaults: SetUp renews the session's for each table row.
    const std::unique_ptr<Defaults> libraryDefaults = Defaults::inMemory();
    HistoryStore store{dir.path(), *libraryDefaults};
    std::unique_ptr<Defaults> defaults = Defaults::inMemory();
    FakeCaptureSources sources;
    TooSmallSources small;
    bool tooSmall = false;
    QScreen* screen = nullptr;
    Selection selection;
    bool access = true;
    bool countdownCompletes = true;
    bool iconsHidden = false;
    int prompts = 0;
    double clock = 100;
    QStringList hints, shortcuts, studio;
    QList<int> countdowns;
    QList<ImportedMedia> cards;
    QList<Message> messages;
    QList<State> states;
    // Declared last and so destroyed first: its environment refers to the store, the sources and
    // the lists above.
    std::unique_ptr<RecordingController> controller;
};

TEST_F(RecordingControllerTest, ARecordingBecomesALibraryItemWithItsCursorTrackAndCard) {
    ASSERT_TRUE(record());
    EXPECT_EQ(hints, QStringList({RecordingController::selectionHint()}));
    EXPECT_EQ(controller->border(), nullptr) << "the whole screen has no border";
    spin(4000);
    ASSERT_TRUE(stopAndWait());
    EXPECT_EQ(states,
              QList<State>({State::preparing, State::recording, State::finishing, State::idle}));
    ASSERT_EQ(store.items().size(), 1);
    const HistoryItem item = store.items().first();
    EXPECT_EQ(item.kind, CaptureKind::recording);
    const QString file = store.filePath(item);
    EXPECT_EQ(file, controller->output());
    EXPECT_EQ(item.pixelWidth, 320);
    // A plain video has no separate source; in a GIF item this field names the video it was made
    // from.
    EXPECT_FALSE(item.sourceFileName);
    ASSERT_TRUE(item.duration);
    EXPECT_GT(*item.duration, 3.5);
    // The cursor track lies beside the video under the same base name.
    EXPECT_TRUE(QFileInfo::exists(
        QFileInfo(file).dir().filePath(QFileInfo(file).completeBaseName() + ".cursor.json")));
    // The part files the recording was written in must be gone once the session is idle.
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.part*.mov"}, QDir::Files).isEmpty());
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last().title, "Recording ready");
    // clock has stayed at 100, so the session's own elapsed time is 0 here and 0:04 cannot have
    // come from it.
    EXPECT_EQ(messages.last().detail, "0:04  \u00B7  " + MediaExport::fileSizeString(file));
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards[0].file, file);
    EXPECT_EQ(cards[0].source, file);
    EXPECT_EQ(cards[0].historyID, item.id);
    EXPECT_FALSE(cards[0].isGIF);
    EXPECT_TRUE(studio.isEmpty());
    EXPECT_EQ(controller->elapsed(), 0);
    EXPECT_FALSE(controller->startDate());
}

TEST_F(RecordingControllerTest, ElapsedTimeStandsStillWhilePausedOnTheMonotonicClock) {
    EXPECT_EQ(controller->elapsed(), 0);
    ASSERT_TRUE(record());
    EXPECT_TRUE(controller->startDate());
    // Recording began at 100, so 103 gives 3. The pause lasts from 103 to 110, and its 7 seconds
    // are left out: at 112 the time is 112 - 100 - 7 = 5.
    clock = 103;
    EXPECT_DOUBLE_EQ(controller->elapsed(), 3);
    controller->togglePause();
    ASSERT_TRUE(waitForState(State::paused));
    clock = 110;
    EXPECT_DOUBLE_EQ(controller->elapsed(), 3);
    controller->togglePause();
    ASSERT_TRUE(waitForState(State::recording));
    clock = 112;
    EXPECT_DOUBLE_EQ(controller->elapsed(), 5);
    // Only the session's own clock counts, never the wall clock; a clock that goes back
    // never makes the time negative.
    clock = 50;
    // By the same sum 50 - 100 - 7 would be -57; the result is held at 0.
    EXPECT_EQ(controller->elapsed(), 0);
    ASSERT_TRUE(stopAndWait());
    EXPECT_EQ(controller->elapsed(), 0);
}

TEST_F(RecordingControllerTest, PausesThatRaceAStopLeaveOneRecording) {
    ASSERT_TRUE(record());
    spin(800);
    // The toggles come 60 ms apart without waiting for the state to follow, so the stop may arrive
    // while a pause or resume is still under way.
    for (int i = 0; i < 10; ++i) {
        controller->togglePause();
        spin(60);
    }
    ASSERT_TRUE(stopAndWait());
    EXPECT_EQ(states.last(), State::idle);
    EXPECT_EQ(states.count(State::finishing), 1);
    // After finishing only idle: no late pause or resume overwrote it.
    EXPECT_EQ(states.mid(states.indexOf(State::finishing)),
              QList<State>({State::finishing, State::idle}));
    EXPECT_EQ(store.items().size(), 1);
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.part*.mov"}, QDir::Files).isEmpty());
    EXPECT_EQ(titles().count("Recording ready"), 1);
}

TEST_F(RecordingControllerTest, AFailedStartSaysWhyAndLeavesNoFile) {
    // Switches env.sources to the throwing fake, which is looked up when the controller asks for
    // it.
    tooSmall = true;
    defaults->setString("recStartShortcutName", "before");
    defaults->setString("recStopShortcutName", "after");
    controller->toggle(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->setupPanel() != nullptr; }, 5000));
    controller->setupPanel()->model()->onStart();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.isEmpty(); }, 5000));
    EXPECT_EQ(messages[0].title, "Could not start recording");
    EXPECT_EQ(messages[0].detail, "Nothing was selected.");
    EXPECT_EQ(controller->state(), State::idle);
    EXPECT_EQ(states, QList<State>({State::preparing, State::idle}));
    EXPECT_EQ(controller->recorder(), nullptr);
    // The stop shortcut is owed even though nothing was recorded, since the start shortcut had
    // already run and may have changed something it has to undo.
    EXPECT_EQ(shortcuts, QStringList({"before", "after"})) << "the start shortcut ran";
    // Gives late work time to run, so a file written after the return to idle is caught too.
    spin(300);
    EXPECT_TRUE(filesOf(controller->output()).isEmpty());
    EXPECT_TRUE(store.items().isEmpty());
}

TEST_F(RecordingControllerTest, EarlyEndsReturnToIdleWithoutAMessage) {
    // No access: the prompt, and the session never leaves idle.
    access = false;
    controller->toggle(false);
    EXPECT_EQ(prompts, 1);
    EXPECT_TRUE(states.isEmpty());
    access = true;

    const struct {
        const char* name;
        // Has to run after SetUp, which would otherwise overwrite the selection, the countdown
        // setting and the flags it sets.
        std::function<void()> arrange;
        bool answerBar; // false: the bar is cancelled
    } cases[] = {
        {"selection cancelled", [this] { selection = Selection(); }, true},
        {"window on no screen",
         [this] {
             // The frame covers x and y from -5000 to below -4600, far away from the screen in
             // use, so no screen can be found for the window.
             selection = Selection();
             selection.kind = Selection::Kind::window;
             selection.windowID = 7;
             selection.windowFrame = QRectF(-5000, -5000, 300, 200);
         },
         true},
        {"bar cancelled", [] {}, false},
        {"countdown cancelled",
         [this] {
             defaults->setInteger("recCountdown", 2);
             countdownCompletes = false;
         },
         true},
    };
    for (const auto& c : cases) {
        SetUp();
        c.arrange();
        controller->toggle(false);
        // Not asserted, because some rows end before the bar appears; for those the wait runs out
        // after 300 ms and the answer is skipped.
        if (QTest::qWaitFor([&] { return controller->setupPanel() != nullptr; }, 300)) {
            RecordingSetupModel* model = controller->setupPanel()->model();
            // Preparing: the record and pause actions are ignored.
            controller->toggle(false);
            controller->togglePause();
            EXPECT_EQ(controller->state(), State::preparing) << c.name;
            if (c.answerBar)
                model->onStart();
            else
                model->onCancel();
        }
        EXPECT_TRUE(waitForState(State::idle, 3000)) << c.name;
        // An exact list, so it also shows that the record and pause actions sent while preparing
        // caused no further change.
        EXPECT_EQ(states, QList<State>({State::preparing, State::idle})) << c.name;
        EXPECT_TRUE(messages.isEmpty()) << c.name;
        EXPECT_EQ(controller->border(), nullptr) << c.name;
        EXPECT_TRUE(shortcuts.isEmpty()) << c.name;
    }
    // SetUp empties this list for each row, so what is left comes from the last row, whose
    // countdown was 2.
    EXPECT_EQ(countdowns, QList<int>({2}));
}

TEST_F(RecordingControllerTest, AnAreaGetsABorderAndTheIconsComeBack) {
    // Four different insets, so a border with two sides mixed up would not match.
    selection.rect = QRectF(screen->geometry()).adjusted(10, 20, -30, -40);
    defaults->setBool("recHideDesktopIcons", true);
    ASSERT_TRUE(record());
    ASSERT_NE(controller->border(), nullptr);
    EXPECT_EQ(controller->border()->area(), selection.rect);
    EXPECT_TRUE(controller->border()->recording());
    EXPECT_TRUE(iconsHidden);
    controller->togglePause();
    ASSERT_TRUE(waitForState(State::paused));
    EXPECT_FALSE(controller->border()->recording()) << "the paused look";
    // Stops straight from paused; the session must finish without being resumed first.
    ASSERT_TRUE(stopAndWait());
    EXPECT_EQ(controller->border(), nullptr);
    EXPECT_FALSE(iconsHidden);

    // Icons the user hid stay hidden.
    SetUp();
    // Set after SetUp, which clears the flag. If the controller called showIcons at the end, the
    // flag would be false again.
    iconsHidden = true;
    ASSERT_TRUE(record());
    ASSERT_TRUE(stopAndWait());
    EXPECT_TRUE(iconsHidden);
}

TEST_F(RecordingControllerTest, DiscardAndEmptyRecordingsLeaveNoFileOfTheirBase) {
    ASSERT_TRUE(record());
    spin(1000);
    controller->discard();
    ASSERT_TRUE(waitForState(State::idle, 30000));
    EXPECT_EQ(titles(), QStringList({"Recording discarded"}));
    // Checks the whole family of names, so a leftover part, cursor track or camera file fails the
    // test as well as the video would.
    EXPECT_TRUE(filesOf(controller->output()).isEmpty())
        << filesOf(controller->output()).join(' ').toStdString();
    EXPECT_TRUE(store.items().isEmpty());
    EXPECT_TRUE(cards.isEmpty());

    SetUp();
    ASSERT_TRUE(record());
    // About 50 ms is too short to yield a usable recording. The session then ends with its own
    // message, no card text and no library item.
    spin(50);
    ASSERT_TRUE(stopAndWait());
    EXPECT_EQ(titles(), QStringList({"Recording was empty"}));
    spin(200);
    EXPECT_TRUE(filesOf(controller->output()).isEmpty())
        << filesOf(controller->output()).join(' ').toStdString();
    // SetUp does not renew the store, so an item left by the discarded run above would show up
    // here as well.
    EXPECT_TRUE(store.items().isEmpty());
}

TEST_F(RecordingControllerTest, AGIFRecordingKeepsItsVideoAndTakesTheGIFsSize) {
    defaults->setInteger("gifMaxWidth", 200);
    defaults->setInteger("gifFPS", 3); // raised to 5
    ASSERT_TRUE(record(true));
    spin(2000);
    ASSERT_TRUE(stopAndWait());
    ASSERT_EQ(store.items().size(), 1);
    const HistoryItem item = store.items().first();
    EXPECT_EQ(item.kind, CaptureKind::gif);
    EXPECT_TRUE(item.fileName.endsWith(".gif"));
    ASSERT_TRUE(item.sourceFileName);
    EXPECT_EQ(*item.sourceFileName, QFileInfo(controller->output()).fileName());
    // The fake video is 320 wide, as the first test shows, so the limit of 200 scales it down. The
    // library item carries the size of the GIF, not that of the video.
    EXPECT_EQ(item.pixelWidth, 200);
    EXPECT_EQ(item.pixelHeight, 150);
    EXPECT_TRUE(QFileInfo::exists(controller->output())) << "the video stays beside it";
    EXPECT_TRUE(titles().contains("Creating GIF\u2026"));
    EXPECT_EQ(titles().last(), "GIF ready");
    ASSERT_EQ(cards.size(), 1);
    EXPECT_TRUE(cards[0].isGIF);
    // The card shows the GIF but keeps the video as its source; for a plain recording both are the
    // same file.
    EXPECT_EQ(cards[0].source, controller->output());
    // Loading the file shows that the GIF can be read, beyond having the right name and size in
    // the library.
    const auto frames = VideoInfo::load(store.filePath(item));
    ASSERT_TRUE(frames);
}

TEST_F(RecordingControllerTest, AStudioRecordingOpensTheStudioWithItsCameraFile) {
    // Both choices are made on the setup model, the same way the bar would, before the recording
    // starts.
    ASSERT_TRUE(record(false, [](RecordingSetupModel& model) {
        model.set(Toggle::studio, true);
        model.set(Toggle::camera, true);
    }));
    spin(1500);
    ASSERT_TRUE(stopAndWait());
    // The video goes to the Studio in place of a card, so exactly one of the two lists is filled.
    EXPECT_EQ(studio, QStringList({controller->output()}));
    EXPECT_TRUE(cards.isEmpty());
    EXPECT_EQ(titles().last(), "Recording ready");
    // The raw camera file must not remain beside the video once the session is idle.
    EXPECT_FALSE(QFileInfo::exists(
        QFileInfo(controller->output())
            .dir()
            .filePath(QFileInfo(controller->output()).completeBaseName() + ".camera-raw.mp4")));
}

} // namespace
