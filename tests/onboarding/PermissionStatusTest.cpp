/*
 * Runs PermissionStatus against fake checks and asserts what it reads, when it reads and which
 * help it opens. A test sets atomics in the shared fake state, environment() wraps them into the
 * closures the model calls, and the model reads them off the GUI thread. Answers may come back
 * later, so a test spins the event loop before it looks at the result. The last two tests need no
 * model: they call PermissionChecks and PermissionHelp directly.
 */
#include "onboarding/PermissionStatus.h"
#include "onboarding/PermissionHelp.h"
#include "onboarding/PermissionHelpSheet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Topic = PermissionHelp::Topic;
using Status = AuthorizationStatus;

// Checks that answer what the test sets, counting reads; `delayMs` makes the screen check
// block like a slow X server.
struct FakeChecks {
    struct Shared {
        std::atomic<int> reads{0};
        // `running` counts the screen checks that are inside their body now, `mostRunning` the
        // highest that count has been; the delay falls inside the counted part, so two overlapping
        // reads would leave a value above 1.
        std::atomic<int> running{0};
        std::atomic<int> mostRunning{0};
        std::atomic<int> delayMs{0};
        std::atomic<bool> returned{false};
        std::atomic<Status> mic{Status::restricted};
        std::atomic<Status> camera{Status::restricted};
        std::atomic<bool> screen{true};
    };
    // Shared ownership lets the closures keep this state alive when a model is destroyed with a
    // read still running.
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();

    PermissionChecks checks() const {
        PermissionChecks c;
        auto s = shared;
        // `reads` is raised in this check alone, so it counts the model's reads as long as one
        // read calls it once.
        c.screenProblem = [s]() -> std::optional<QString> {
            const int now = ++s->running;
            int most = s->mostRunning.load();
            // A failed exchange reloads `most`, so the loop ends once the stored maximum is at
            // least `now`. With now 2 and a stored 1 it writes 2; if another thread stored 3
            // first, `most` becomes 3 and nothing is written.
            while (now > most && !s->mostRunning.compare_exchange_weak(most, now)) {
            }
            if (const int delay = s->delayMs.load())
                QThread::msleep(delay);
            --s->running;
            ++s->reads;
            s->returned = true;
            if (s->screen)
                return std::nullopt;
            return QString("No display");
        };
        c.syntheticInput = [] { return true; };
        c.keystrokes = [] { return true; };
        c.microphone = [s] { return s->mic.load(); };
        c.camera = [s] { return s->camera.load(); };
        return c;
    }
};

class PermissionStatusTest : public ::testing::Test {
protected:
    // The callbacks hold the fixture by pointer, so a model must not call them after the fixture
    // is gone; the tests meet this by making the model a local.
    PermissionStatus::Environment environment() {
        PermissionStatus::Environment e;
        e.checks = fake.checks();
        e.recordScreenRequest = [this] {
            ++screenRequests;
            return screenRequests == 1;
        };
        e.showHelp = [this](Topic topic, const PermissionState&) { help.append(topic); };
        return e;
    }
    // Waits for the status's first answer (a quick check may answer while it is made).
    static bool firstAnswer(PermissionStatus& status, int timeoutMs = 5000) {
        return QTest::qWaitFor([&] { return status.hasRead(); }, timeoutMs);
    }
    // Waits for the status's next answer after this call.
    static bool nextAnswer(PermissionStatus& status, int timeoutMs = 5000) {
        QSignalSpy answered(&status, &PermissionStatus::answered);
        return answered.wait(timeoutMs);
    }
    void TearDown() override {
        // No worker may outlive the fakes' test.
        QThreadPool::globalInstance()->waitForDone();
    }

    FakeChecks fake;
    int screenRequests = 0;
    QList<Topic> help;
};

} // namespace

TEST_F(PermissionStatusTest, ReadsWhenMadeAndKeepsOneTimerAcrossTwoStarts) {
    fake.shared->mic = Status::authorized;
    PermissionStatus status(environment());
    EXPECT_FALSE(status.isPolling()) << "no timer runs before start()";
    ASSERT_TRUE(firstAnswer(status));
    EXPECT_TRUE(status.screen());
    EXPECT_TRUE(status.accessibility());
    EXPECT_EQ(status.mic(), Status::authorized);
    EXPECT_EQ(status.camera(), Status::restricted);

    status.start();
    status.start();
    EXPECT_EQ(status.findChildren<QTimer*>().size(), 1);
    EXPECT_TRUE(status.isPolling());
    // The timer reads again without any call: a change shows up by itself.
    fake.shared->camera = Status::authorized;
    QSignalSpy changed(&status, &PermissionStatus::changed);
    ASSERT_TRUE(changed.wait(3000));
    EXPECT_EQ(status.camera(), Status::authorized);
    EXPECT_TRUE(status.mediaAllowed());

    status.stop();
    EXPECT_FALSE(status.isPolling());
    // No event loop has run since stop(), so the timer has to be deleted at once: one that was
    // merely halted, or left to deleteLater(), would still be found among the children.
    EXPECT_TRUE(status.findChildren<QTimer*>().isEmpty());
    // A read begun before stop() may still be running. Letting it finish and delivering its answer
    // first keeps it out of the comparison below.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    const int reads = fake.shared->reads;
    QTest::qWait(1500);
    EXPECT_EQ(fake.shared->reads, reads) << "stopped: nothing is read";
}

TEST_F(PermissionStatusTest, MediaIsAllowedOnlyWhenBothAreAuthorized) {
    const Status all[] = {Status::notDetermined, Status::restricted, Status::denied,
                          Status::authorized};
    // All 16 pairs are tried. Allowed holds for one of them and undetermined for seven (4 + 4 - 1,
    // as the pair with both is counted once). The two flags are not opposites: denied/authorized
    // gives false for both.
    for (Status mic : all)
        for (Status camera : all) {
            fake.shared->mic = mic;
            fake.shared->camera = camera;
            PermissionStatus status(environment());
            ASSERT_TRUE(firstAnswer(status));
            const std::string at = (toString(mic) + "/" + toString(camera)).toStdString();
            EXPECT_EQ(status.mediaAllowed(),
                      mic == Status::authorized && camera == Status::authorized)
                << at;
            EXPECT_EQ(status.mediaUndetermined(),
                      mic == Status::notDetermined || camera == Status::notDetermined)
                << at;
        }
}

TEST_F(PermissionStatusTest, MediaRequestsShowTheMicrophoneHelpFirstThenTheCamera) {
    // The rows fix an order: a denied device comes before a restricted one, the microphone wins
    // when both are denied, and with the microphone authorized the help is the camera's, even if
    // that is authorized too.
    const struct {
        Status mic, camera;
        Topic help;
    } cases[] = {
        {Status::denied, Status::restricted, Topic::microphone},
        {Status::restricted, Status::authorized, Topic::microphone},
        {Status::restricted, Status::denied, Topic::camera},
        {Status::denied, Status::denied, Topic::microphone},
        {Status::authorized, Status::denied, Topic::camera},
        {Status::authorized, Status::restricted, Topic::camera},
        {Status::authorized, Status::authorized, Topic::camera},
    };
    for (const auto& c : cases) {
        fake.shared->mic = c.mic;
        fake.shared->camera = c.camera;
        PermissionStatus status(environment());
        ASSERT_TRUE(firstAnswer(status));
        help.clear();
        status.requestMedia();
        EXPECT_EQ(help, QList<Topic>{c.help})
            << toString(c.mic).toStdString() << "/" << toString(c.camera).toStdString();
    }
}

TEST_F(PermissionStatusTest, AnUndeterminedMediaRequestReadsAgainInsteadOfHelping) {
    // A denied microphone would otherwise open its help; the undetermined camera takes precedence
    // and holds it back.
    fake.shared->mic = Status::denied;
    fake.shared->camera = Status::notDetermined;
    PermissionStatus status(environment());
    ASSERT_TRUE(firstAnswer(status));
    const int reads = fake.shared->reads;
    QSignalSpy answered(&status, &PermissionStatus::answered);
    status.requestMedia();
    EXPECT_TRUE(help.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered.size() == 1; }, 5000));
    EXPECT_EQ(fake.shared->reads, reads + 1);
}

TEST_F(PermissionStatusTest, EveryScreenRequestIsRecordedAndExplained) {
    fake.shared->screen = false;
    PermissionStatus status(environment());
    ASSERT_TRUE(firstAnswer(status));
    EXPECT_FALSE(status.screen());
    EXPECT_EQ(status.screenProblem(), "No display");
    QSignalSpy changed(&status, &PermissionStatus::changed);
    status.requestScreen();
    EXPECT_TRUE(status.askedScreen());
    // The first request turns askedScreen from false to true, which is one change. Nothing spins
    // the event loop here, so the signal has to come from within requestScreen() itself.
    EXPECT_EQ(changed.size(), 1);
    status.requestScreen();
    EXPECT_EQ(changed.size(), 1) << "askedScreen was already true";
    EXPECT_EQ(screenRequests, 2);
    EXPECT_EQ(help, (QList<Topic>{Topic::screen, Topic::screen}));
}

TEST_F(PermissionStatusTest, ABlockingCheckNeverHoldsTheGuiThread) {
    fake.shared->delayMs = 2000;
    QElapsedTimer clock;
    clock.start();
    PermissionStatus status(environment());
    status.start();
    bool fired = false;
    bool checkHadReturned = true;
    // This can fire only when the event loop turns inside firstAnswer(). Had the 2000 ms check run
    // on this thread, it would have set `returned` before that and the callback would see true.
    QTimer::singleShot(0, [&] {
        fired = true;
        checkHadReturned = fake.shared->returned;
    });
    ASSERT_TRUE(firstAnswer(status, 10000));
    EXPECT_TRUE(fired);
    EXPECT_FALSE(checkHadReturned) << "the zero-delay timer waited for the check";
    // Ticks that come while a read runs are skipped: reads never overlap or pile up.
    ASSERT_TRUE(nextAnswer(status, 10000));
    EXPECT_EQ(fake.shared->mostRunning, 1);
    status.stop();
}

TEST_F(PermissionStatusTest, ARefreshDuringAReadReadsOnceMoreAndADeadModelDropsItsAnswer) {
    fake.shared->delayMs = 300;
    {
        PermissionStatus status(environment());
        // The constructor's read is still in its 300 ms sleep, so both refreshes arrive during it
        // and are merged into a second read.
        status.refresh();
        status.refresh();
        ASSERT_TRUE(QTest::qWaitFor([&] { return fake.shared->reads == 2; }, 5000));
        QTest::qWait(700);
        EXPECT_EQ(fake.shared->reads, 2) << "the two refreshes coalesce into one more read";
    }
    auto status = std::make_unique<PermissionStatus>(environment());
    status.reset(); // its read is still running
    QThreadPool::globalInstance()->waitForDone();
    // An answer posted for the destroyed model would be delivered here, so this is where touching
    // freed memory would show.
    QCoreApplication::processEvents();
    EXPECT_EQ(fake.shared->reads, 3);
}

TEST(PermissionChecksTest, TwoMicrophoneChecksMakeThreeStates) {
    EXPECT_EQ(PermissionChecks::microphoneStatus(false, false), Status::restricted);
    EXPECT_EQ(PermissionChecks::microphoneStatus(true, false), Status::denied);
    EXPECT_EQ(PermissionChecks::microphoneStatus(true, true), Status::authorized);
    // With no functions assigned, read() has to cope with the gaps: a missing screen check counts
    // as passed, while missing input and microphone checks count as failed.
    PermissionChecks none;
    const PermissionState state = none.read();
    EXPECT_TRUE(state.screen) << "no screen check: nothing found against it";
    EXPECT_FALSE(state.accessibility());
    EXPECT_EQ(state.mic, Status::restricted);
}

TEST(PermissionHelpTest, SheetsGiveTheFixForWhatIsMissing) {
    PermissionState state;
    state.screen = false;
    // The first row looks for a part of this text in the sheet; the second looks for advice that
    // is not in it, so the sheet must hold both.
    state.screenProblem = "Vistrel needs an X11 display, and DISPLAY is not set.";
    const struct {
        Topic topic;
        Status mic, camera;
        bool syntheticInput, keystrokes;
        const char* says;
    } cases[] = {
        {Topic::screen, Status::restricted, Status::restricted, true, true, "DISPLAY is not set"},
        {Topic::screen, Status::restricted, Status::restricted, true, true, "X11 (Xorg) session"},
        {Topic::microphone, Status::restricted, Status::restricted, true, true,
         "No microphone was found"},
        {Topic::microphone, Status::denied, Status::restricted, true, true,
         "does not open the default input"},
        {Topic::camera, Status::restricted, Status::denied, true, true, "usermod -aG video"},
        {Topic::camera, Status::restricted, Status::restricted, true, true, "No camera was found"},
        {Topic::accessibility, Status::restricted, Status::restricted, false, true, "XTEST"},
        {Topic::accessibility, Status::restricted, Status::restricted, true, false, "XInput 2.2"},
        {Topic::accessibility, Status::restricted, Status::restricted, true, true,
         "can send scroll events"},
    };
    for (const auto& c : cases) {
        state.mic = c.mic;
        state.camera = c.camera;
        state.syntheticInput = c.syntheticInput;
        state.keystrokes = c.keystrokes;
        const PermissionHelp::Sheet sheet = PermissionHelp::sheet(c.topic, state);
        EXPECT_TRUE(sheet.text.contains(c.says)) << sheet.text.toStdString();
        EXPECT_FALSE(sheet.title.isEmpty());
    }
    // The last row left the camera restricted, which gives the "No camera was found" text; denied
    // is the state whose sheet names the video group.
    state.camera = Status::denied;
    const auto box = PermissionHelpSheet::make(PermissionHelp::sheet(Topic::camera, state));
    EXPECT_EQ(box->text(), "Camera");
    EXPECT_TRUE(box->informativeText().contains("video group"));
}
