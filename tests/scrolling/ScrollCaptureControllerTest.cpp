// The scrolling capture's loop with a fake clock, timer, grabber, stitcher and wheel: its
// pacing, panel refreshes, warnings, endings and the wheel clicks it learns.
#include "scrolling/ScrollCaptureController.h"
#include "core/Defaults.h"
#include "core/settings/CapturePrefs.h"
#include "platform/input/SyntheticInput.h"
#include "scrolling/ScrollCaptureModel.h"
#include "support/RecordingReplies.h"
#include "support/TestLogLines.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <deque>
#include <gtest/gtest.h>

namespace {

const bool logOn = TestLogLines::enable();
using Result = ScrollStitcher::AddResult;

// A page that moves `perClick` pixels a wheel click; the stitcher reports what moved.
struct Page {
    int perClick = 120;
    qint64 pendingRows = 0; // scrolled since the last frame
};

class FakeInput final : public SyntheticInput {
public:
    explicit FakeInput(Page* page)
        : page_(page) {}
    void movePointer(QPoint position) override { pointer_ = position; }
    bool scroll(bool, int clicks) override {
        page_->pendingRows += qint64(clicks) * page_->perClick;
        lastClicks = clicks;
        return true;
    }
    QPoint pointer() override { return pointer_; }
    quint64 windowAt(QPoint) override { return 42; }
    int lastClicks = 0;

private:
    Page* page_;
    QPoint pointer_;
};

class FakeFrames final : public ScrollFrames {
public:
    FakeFrames(std::deque<Result>* script, Page* page)
        : script_(script)
        , page_(page) {}
    Result add(const QImage&) override {
        Result r = Result::same();
        if (!script_->empty()) {
            r = script_->front();
            script_->pop_front();
        } else if (page_->pendingRows > 0) {
            r = Result::added(page_->pendingRows);
        }
        page_->pendingRows = 0;
        if (r.kind == Result::Kind::added)
            rows_ += r.rows;
        return r;
    }
    QImage makeImage() const override {
        QImage page(700, int(rows_), QImage::Format_RGB32);
        page.fill(Qt::white);
        return page;
    }
    QImage makePreview(int) const override { return QImage(10, 10, QImage::Format_RGB32); }
    qint64 rows() const override { return rows_; }

private:
    std::deque<Result>* script_;
    Page* page_;
    qint64 rows_ = 780;
};

class ScrollCaptureControllerTest : public ::testing::Test {
protected:
    ScrollCaptureControllerTest() {
        ScrollCaptureController::Environment env;
        env.select = [this](const SelectionOverlayController::Configuration& configuration) {
            ++selections;
            frozen = configuration.frozen;
            return QtFuture::makeReadyFuture(
                SelectionResult::area(QRect(0, 0, 350, 390), QGuiApplication::primaryScreen()));
        };
        env.grab = [](QScreen*, const QRectF& rect) {
            QImage frame((rect.size() * 2).toSize(), QImage::Format_RGB32);
            frame.fill(Qt::white);
            return QtFuture::makeReadyFuture(ScreenImage{frame, 2.0});
        };
        env.frames = [this](const QImage&, bool) {
            return std::make_unique<FakeFrames>(&script, &page);
        };
        env.deliver = [this](const ScreenImage& image, RequestToken token) {
            delivered << image;
            if (!token.isNull())
                replies.answers << "ok";
        };
        env.replies = &replies;
        env.syntheticInput = [this]() -> std::unique_ptr<SyntheticInput> {
            if (!xtest)
                return nullptr;
            auto input = std::make_unique<FakeInput>(&page);
            input_ = input.get();
            return input;
        };
        env.after = [this](int ms, QObject*, std::function<void()> then) {
            delays.push_back(ms);
            pending = std::move(then);
        };
        env.now = [this] { return now; };
        env.windows = false;
        env.settings = settings.get();
        controller = std::make_unique<ScrollCaptureController>(env);
    }

    // Runs the loop's next pass, `seconds` later, until it is back: the stitcher answers from
    // a worker, then the next pass is scheduled or the capture ends.
    void pass(double seconds = 0.11) {
        ASSERT_TRUE(pending);
        now += seconds;
        auto run = std::exchange(pending, nullptr);
        run();
        while (!pending && controller->active)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
    }

    // Starts on a 350 × 390-point area (780 pixels high at scale 2) and presses Start.
    void startCapture(bool automatic = false) {
        controller->start(std::nullopt, nullptr, replies.token());
        QCoreApplication::processEvents();
        ASSERT_NE(controller->model(), nullptr);
        automatic ? controller->pressAuto() : controller->pressStart();
        QCoreApplication::processEvents();
        ASSERT_TRUE(pending) << "the loop runs";
    }

    Page page;
    std::deque<Result> script;
    RecordingReplies replies;
    QList<ScreenImage> delivered;
    std::vector<int> delays;
    std::function<void()> pending;
    double now = 100;
    int selections = 0;
    bool frozen = false;
    bool xtest = true;
    FakeInput* input_ = nullptr;
    const std::unique_ptr<Defaults> settings = Defaults::inMemory();
    std::unique_ptr<ScrollCaptureController> controller;
};

TEST_F(ScrollCaptureControllerTest, TheAreaIsChosenOnAFrozenScreenOnlyWhenTheDefaultsSaySo) {
    for (const bool freeze : {false, true}) {
        CapturePrefs::freezeScreen.set(freeze, *settings);
        controller->start(std::nullopt, nullptr, {});
        QCoreApplication::processEvents();
        EXPECT_EQ(frozen, freeze);
        controller->pressCancel(); // before Start: the capture ends at once
        pending = nullptr;
        QCoreApplication::processEvents();
        ASSERT_FALSE(controller->active);
    }
    EXPECT_EQ(selections, 2);
}

TEST_F(ScrollCaptureControllerTest, PacingAndEndings) {
    startCapture();
    EXPECT_EQ(delays.back(), ScrollCaptureController::kManualMs);
    controller->pressAuto();
    pass();
    EXPECT_EQ(delays.back(), ScrollCaptureController::kAutoMs);
    controller->pressAuto(); // back to the user
    pass();
    EXPECT_EQ(delays.back(), ScrollCaptureController::kManualMs);

    // A second start while one runs is ignored.
    controller->start(std::nullopt, nullptr, {});
    EXPECT_EQ(selections, 1);

    // Done takes effect at the next pass and delivers the page with its scale, answering.
    controller->pressDone();
    pass();
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(delivered[0].scale, 2.0);
    EXPECT_EQ(replies.answers, QStringList{"ok"});
    EXPECT_FALSE(controller->active);

    // Cancel after Start delivers nothing and answers "cancelled".
    startCapture();
    controller->pressCancel();
    pass();
    EXPECT_EQ(delivered.size(), 1);
    EXPECT_EQ(replies.answers.last(), "cancelled");
    EXPECT_FALSE(controller->active);
}

TEST_F(ScrollCaptureControllerTest, RefreshesAtMostEveryPointFourSecondsOrAtFull) {
    startCapture();
    ScrollCaptureModel* model = controller->model();
    EXPECT_EQ(model->lengthText(), "390 pt") << "the first frame refreshes at once";
    // A noOverlap that falls between refreshes is never shown.
    script = {Result::noOverlap(), Result::added(100), Result::added(100), Result::added(100),
              Result::noOverlap()};
    pass(0.11);
    EXPECT_EQ(model->warning(), std::nullopt);
    pass(0.11);
    pass(0.11);
    EXPECT_EQ(model->lengthText(), "390 pt") << "no refresh within 0.4 s";
    pass(0.11); // 0.44 s since the last refresh
    EXPECT_EQ(model->lengthText(), "540 pt");
    EXPECT_EQ(model->warning(), std::nullopt);
    pass(0.45); // a noOverlap on a refresh
    EXPECT_EQ(model->warning(), "Scroll a little slower");
    // The limit refreshes at once and finishes with what there is.
    script = {Result::full()};
    pass(0.01);
    EXPECT_EQ(delivered.size(), 1);
    EXPECT_FALSE(controller->active);
}

TEST_F(ScrollCaptureControllerTest, ThreeSameFramesEndOnlyAnAutomaticCapture) {
    startCapture();
    for (int i = 0; i < 5; ++i)
        pass();
    EXPECT_TRUE(controller->active) << "by hand, a still page never ends the capture";
    controller->pressCancel();
    pass();

    page.perClick = 0; // the end of the page: the wheel moves nothing
    startCapture(true);
    ASSERT_TRUE(controller->autoScrolling());
    for (int i = 0; i < 3 && controller->active; ++i)
        pass(0.26);
    EXPECT_FALSE(controller->active);
    EXPECT_EQ(delivered.size(), 1);
}

TEST_F(ScrollCaptureControllerTest, WheelClicksAimAtJustOverHalfTheArea) {
    for (int perClick : {40, 53, 120}) {
        page = Page{perClick};
        startCapture(true);
        for (int i = 0; i < 6; ++i)
            pass(0.26);
        const double step = double(controller->clicksPerStep()) * perClick;
        EXPECT_NEAR(step / 780, 0.55, 0.55 * 0.15) << perClick << " pixels a click";
        EXPECT_LE(step, 0.8 * 780);
        controller->pressCancel();
        pass();
    }
}

TEST_F(ScrollCaptureControllerTest, SmallAreasAndMissingSyntheticInput) {
    const qsizetype log = TestLogLines::read().size();
    controller->start(QRectF(0, 0, 39.9, 300), QGuiApplication::primaryScreen(), replies.token());
    EXPECT_FALSE(controller->active);
    EXPECT_TRUE(TestLogLines::hudTitles(log).isEmpty()) << "ends silently";
    controller->start(QRectF(0, 0, 40, 40), QGuiApplication::primaryScreen(), {});
    EXPECT_TRUE(controller->active) << "40 × 40 is enough";
    controller->pressCancel();

    // Without synthetic input Auto says so and the capture goes on by hand.
    xtest = false;
    startCapture(true);
    EXPECT_FALSE(controller->autoScrolling());
    EXPECT_EQ(delays.back(), ScrollCaptureController::kManualMs);
    EXPECT_TRUE(TestLogLines::hudTitles(log).contains("Auto-scroll is not available"));
    EXPECT_TRUE(controller->active);
}

} // namespace
