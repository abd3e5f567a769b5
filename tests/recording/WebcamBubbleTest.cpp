/*
 * Drives a camera bubble window against a fake camera and in-memory settings, and checks its
 * frames, menu, stored choices and what runs after it is shown or hidden. Each fixture test starts
 * with a new bubble that asks choose() for a camera; the answer comes from a worker thread, so
 * showing is asynchronous. Tests therefore wait in showIn() or settle() before they read the
 * window or the fake. Changing choice or checkDelayMs affects the next time the bubble asks, not
 * one already under way.
 */
#include "recording/session/WebcamBubble.h"

#include "FakeCameraSession.h"
#include "core/Defaults.h"
#include "recording/core/RecPrefs.h"
#include "support/TestLogLines.h"

#include <QAction>
#include <QMenu>
#include <QPromise>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtConcurrent>
#include <gtest/gtest.h>

namespace {

// Runs during static initialization, so the log lines read further down are recorded from the
// first test on.
const bool logOn = TestLogLines::enable();

using Choice = MediaDevices::CameraChoice;
using Access = DeviceProbe::CameraAccess;

class WebcamBubbleTest : public ::testing::Test {
protected:
    void SetUp() override {
        RecPrefs::registerDefaults(*defaults);
        // Without animation a frame can be compared right after a menu item is triggered.
        WebcamBubble::animationMs = 0;
        auto fake = std::make_unique<FakeCameraSession>();
        // Taken before the move below empties fake; from then on the bubble has the session and
        // this pointer only observes it.
        camera = fake.get();
        bubble =
            std::make_unique<WebcamBubble>(std::move(fake), *defaults, [this] { return choose(); });
    }
    void TearDown() override { bubble.reset(); }

    // The access check's answer, after `checkDelayMs` on a worker.
    QFuture<Choice> choose() {
        // Copied on the calling thread, so the worker never reads fixture fields that a test may
        // be changing.
        const Choice answer = choice;
        const int delay = checkDelayMs;
        return QtConcurrent::run([answer, delay] {
            QThread::msleep(delay);
            return answer;
        });
    }

    // Shows the bubble and waits until it is up and its camera open.
    void showIn(const QRect& region) {
        // Returns before the window is up, hence the wait. A failed ASSERT leaves only this
        // helper, not the test that called it.
        bubble->show(region);
        ASSERT_TRUE(QTest::qWaitFor([&] { return bubble->isVisible(); }, 5000));
        settle();
    }
    void settle() {
        EXPECT_TRUE(QTest::qWaitFor([&] { return bubble->cameraWork().isFinished(); }, 5000));
        // One more pass delivers what the finished work may have queued for this thread.
        QCoreApplication::processEvents();
    }

    QRect frame() const { return bubble->window()->geometry(); }

    // Separators come out as "-". With checkedOnly they drop out, since a separator is not
    // checked.
    static QStringList titles(QMenu* menu, bool checkedOnly = false) {
        QStringList out;
        for (QAction* a : menu->actions())
            if (!checkedOnly || a->isChecked())
                out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }
    // Builds a new menu each time and frees the previous one, so use the returned action before
    // the next call or menu.reset().
    QAction* item(const QString& title) {
        menu.reset(bubble->contextMenu());
        for (QAction* a : menu->actions())
            if (a->text() == title)
                return a;
        ADD_FAILURE() << "no menu item " << title.toStdString();
        return nullptr;
    }

    Choice choice{Access::granted, QStringLiteral("/dev/video7")};
    int checkDelayMs = 0;
    FakeCameraSession* camera = nullptr;
    std::unique_ptr<Defaults> defaults = Defaults::inMemory();
    std::unique_ptr<WebcamBubble> bubble;
    std::unique_ptr<QMenu> menu;
    const QRect area{100, 100, 800, 600};
};

TEST(WebcamBubbleGeometry, SizesShapesAndCorners) {
    // Frames are top-left based: 24 points in from the area's right and bottom edges.
    struct Case {
        CameraSize size;
        // For small: 100 + 800 - 24 - 140 = 736 and 100 + 600 - 24 - 140 = 536.
        QRect corner;  // in the area (100, 100, 800, 600)
        // The right edge stays at 876 and the bottom at 676, so large starts at 876 - 280 = 596
        // and 676 - 280 = 396. The start is itself the medium corner frame, which is why both
        // columns agree.
        QRect resized; // from (676, 476, 200, 200), right and bottom edges kept
    };
    const Case cases[] = {
        {CameraSize::small, {736, 536, 140, 140}, {736, 536, 140, 140}},
        {CameraSize::medium, {676, 476, 200, 200}, {676, 476, 200, 200}},
        {CameraSize::large, {596, 396, 280, 280}, {596, 396, 280, 280}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toString(c.size).toStdString());
        EXPECT_EQ(WebcamBubble::cornerFrame({100, 100, 800, 600}, c.size), c.corner);
        EXPECT_EQ(WebcamBubble::resized({676, 476, 200, 200}, c.size), c.resized);
    }

    struct Shape {
        CameraShape shape;
        bool filled;
        QSize size;
        double radius, border;
    };
    // Filling overrides the shape: both shapes get radius 18 and no border, where an unfilled
    // circle takes its radius from the size.
    const Shape shapes[] = {
        {CameraShape::circle, false, {200, 200}, 100, 3},
        {CameraShape::circle, false, {300, 180}, 90, 3}, // half the shorter side
        {CameraShape::roundedRect, false, {200, 200}, 18, 3},
        {CameraShape::circle, true, {800, 600}, 18, 0},
        {CameraShape::roundedRect, true, {800, 600}, 18, 0},
    };
    for (const Shape& s : shapes) {
        const auto outline = WebcamBubble::outline(s.shape, s.filled, s.size);
        EXPECT_EQ(outline.radius, s.radius) << toString(s.shape).toStdString() << s.filled;
        EXPECT_EQ(outline.border, s.border) << toString(s.shape).toStdString() << s.filled;
    }
}

TEST_F(WebcamBubbleTest, ShowsInTheCornerAndResizesFromTheMenu) {
    showIn(area);
    EXPECT_EQ(frame(), QRect(676, 476, 200, 200));
    EXPECT_TRUE(camera->isRunning());
    EXPECT_EQ(camera->opened, "/dev/video7");

    item("Large")->trigger();
    EXPECT_EQ(frame(), QRect(596, 396, 280, 280));
    EXPECT_EQ(defaults->string("recCameraSize"), "large");

    menu.reset(bubble->contextMenu());
    EXPECT_EQ(titles(menu.get()), (QStringList{"Small", "Medium", "Large", "-", "Circle", "Rounded",
                                               "-", "Fill Recording Area"}));
    // Circle is checked although nothing chose it: it is the registered default.
    EXPECT_EQ(titles(menu.get(), true), (QStringList{"Large", "Circle"}));

    item("Rounded")->trigger();
    EXPECT_EQ(RecPrefs::cameraShape(*defaults), CameraShape::roundedRect);
    menu.reset(bubble->contextMenu());
    EXPECT_EQ(titles(menu.get(), true), (QStringList{"Large", "Rounded"}));
}

TEST_F(WebcamBubbleTest, FillingAndShrinkingReturnToTheFrameFromBefore) {
    showIn(area);
    // Dragged somewhere else first.
    bubble->window()->move(200, 150);
    // Read back after the move, so the later comparison uses the frame the window really got.
    const QRect dragged = frame();

    item("Fill Recording Area")->trigger();
    EXPECT_TRUE(bubble->isExpanded());
    EXPECT_EQ(frame(), area);
    menu.reset(bubble->contextMenu());
    EXPECT_EQ(titles(menu.get()).last(), "Shrink to Bubble");

    // A size chosen while filled is only stored; a shape only redraws later.
    item("Small")->trigger();
    item("Rounded")->trigger();
    EXPECT_EQ(frame(), area);
    EXPECT_EQ(RecPrefs::cameraSize(*defaults), CameraSize::small);

    // Goes back to the 200-point dragged frame, not to the corner and not to the small size stored
    // meanwhile.
    item("Shrink to Bubble")->trigger();
    EXPECT_FALSE(bubble->isExpanded());
    EXPECT_EQ(frame(), dragged);
    const auto outline = WebcamBubble::outline(RecPrefs::cameraShape(*defaults),
                                               bubble->isExpanded(), frame().size());
    // A circle of this size would give 100, so 18 shows that the shape picked while filled counts
    // now.
    EXPECT_EQ(outline.radius, 18);

    // Showing again while filled leaves the fill and goes back to the corner, at the size
    // stored meanwhile.
    bubble->toggleFill();
    bubble->show(area);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bubble->isExpanded(); }, 5000));
    EXPECT_EQ(frame(), QRect(736, 536, 140, 140));
}

TEST_F(WebcamBubbleTest, SwitchedOffWhileTheCameraWasOpeningLeavesNothingOn) {
    struct Case {
        const char* name;
        int checkDelayMs;
        int openDelayMs;
    };
    const Case cases[] = {
        {"access check takes 1 s", 1000, 0},
        {"camera takes 1 s to open", 0, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs again for each case, replacing the bubble and pointing camera at a new fake; delays
        // must be set after it.
        SetUp();
        checkDelayMs = c.checkDelayMs;
        camera->openDelayMs = c.openDelayMs;
        bubble->show(area);
        // Long enough for the opening to begin, short enough that the 1 s delay is still running
        // when hide() comes.
        QTest::qWait(200);
        bubble->hide(); // the camera chip turned off meanwhile
        // 200 + 1300 ms is past the 1 s delay, so a late answer has had its chance to turn
        // something on.
        QTest::qWait(1300);
        settle();
        EXPECT_FALSE(bubble->isVisible());
        EXPECT_FALSE(camera->isRunning());
    }
}

TEST_F(WebcamBubbleTest, HideClosesTheCameraAndARefusalSaysWhy) {
    showIn(area);
    bubble->hide();
    settle();
    EXPECT_FALSE(bubble->isVisible());
    EXPECT_FALSE(camera->isRunning());
    EXPECT_EQ(camera->stops, 1);

    // Cameras exist but none opens for us: said once, nothing shown.
    const qsizetype before = TestLogLines::read().size();
    choice = {Access::denied, {}};
    bubble->show(area);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !TestLogLines::hudTitles(before).isEmpty(); }, 3000));
    EXPECT_EQ(TestLogLines::hudTitles(before), QStringList{"Camera access denied"});
    EXPECT_FALSE(bubble->isVisible());

    // No camera at all: the black bubble, no reader.
    choice = {Access::none, {}};
    // showIn() also fits here, because with no camera the window still appears.
    showIn(area);
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_FALSE(camera->isRunning());
}

TEST_F(WebcamBubbleTest, OneReaderFeedsThePreviewAndTheTap) {
    showIn(area);
    int tapped = 0;
    // The receiver captures a local by reference, so it is cleared at the end, before tapped goes
    // out of scope.
    bubble->frameTap().setReceiver([&](const CameraFrame&) { ++tapped; });
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::green);
    // One delivered frame must reach both sides: the tap counts it and the view takes the picture.
    // The result of the wait is dropped because the comparisons below fail by themselves if
    // nothing arrived.
    camera->deliver({picture, 1});
    (void)QTest::qWaitFor(
        [&] {
            auto* view = static_cast<BubbleView*>(bubble->window());
            return !view->picture().isNull();
        },
        2000);
    EXPECT_EQ(tapped, 1);
    EXPECT_EQ(static_cast<BubbleView*>(bubble->window())->picture(), picture);
    bubble->frameTap().setReceiver({});
}

} // namespace
