// The ruler's run with fake stills and input grab: one view per frozen screen, the keys and
// clicks that close or copy, and the failures that leave nothing open.
#include "tools/MeasureTool.h"
#include "capture/core/CaptureError.h"
#include "design/HUD.h"
#include "design/HUDView.h"
#include "support/FakeInputGrab.h"
#include "support/TestLogLines.h"
#include "tools/MeasureView.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Set while the program initialises, before a test body runs, so the log already receives the HUD
// titles that hudsSince reads back.
const bool logOn = TestLogLines::enable();

// Builds a MeasureTool whose outside services are lambdas holding this. They read failStills and
// grab when called, so a test can change both between two starts of the same tool. The tool is
// declared last and so destroyed first, while the state its lambdas use still exists.
class MeasureToolTest : public ::testing::Test {
protected:
    MeasureToolTest() {
        MeasureTool::Environment env;
        env.still = [this](QScreen* screen) {
            if (failStills)
                return QtFuture::makeExceptionalFuture<ScreenImage>(
                    std::make_exception_ptr(CaptureError(CaptureError::Code::displayNotFound)));
            // A white still with a black box 120 wide and 48 high at (200, 100). At scale 1.0 a
            // pixel is a point, so the expected labels equal these pixel sizes.
            QImage image(screen->geometry().size(), QImage::Format_RGB32);
            image.fill(Qt::white);
            for (int y = 100; y < 148; ++y)
                for (int x = 200; x < 320; ++x)
                    image.setPixel(x, y, qRgb(0, 0, 0));
            return QtFuture::makeReadyFuture(ScreenImage{image, 1.0});
        };
        env.grab = [this] { return std::make_unique<FakeInputGrab>(grab); };
        env.copyText = [this](const QString& text) { copied << text; };
        tool = std::make_unique<MeasureTool>(env);
    }

    // Starts the ruler and lets the stills arrive.
    void start() {
        // opening() turns false after a failure as well, so this also returns when no window
        // opened. A failed ASSERT leaves just this helper, not the test, which is why callers
        // check windows before they use view().
        tool->start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !tool->opening(); }, 2000));
    }

    // The first screen's view, or null once the windows are gone. The static_cast relies on the
    // tool storing MeasureView objects in windows.
    MeasureView* view() const {
        return tool->windows.isEmpty() ? nullptr
                                       : static_cast<MeasureView*>(tool->windows.front().data());
    }

    QStringList hudsSince(qsizetype from) const { return TestLogLines::hudTitles(from); }

    // Shared with each FakeInputGrab the tool asks for, so the grab and release counts can be read
    // after the grab itself is destroyed.
    std::shared_ptr<FakeInputGrabState> grab = std::make_shared<FakeInputGrabState>();
    bool failStills = false;
    QStringList copied;
    std::unique_ptr<MeasureTool> tool;
};

TEST_F(MeasureToolTest, OpensOnEveryScreenCopiesAndClosesWithEsc) {
    const qsizetype log = TestLogLines::read().size();
    start();
    ASSERT_EQ(tool->windows.size(), QGuiApplication::screens().size());
    ASSERT_TRUE(view()->isVisible());
    EXPECT_EQ(grab->grabs, 1);
    EXPECT_EQ(hudsSince(log), QStringList{"Measure"});

    // While open, starting again does nothing.
    tool->start();
    EXPECT_EQ(tool->windows.size(), QGuiApplication::screens().size());

    // Hovering inside the black box measures it; Ctrl+C copies that.
    view()->pointerMoved({250, 120});
    // From (250, 120) the black run spans x 200 to 319 and y 100 to 147, hence 120 by 48.
    QTest::keyClick(view(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(copied, QStringList{QString::fromUtf8("120 \u00D7 48")});

    // A kept box is what Ctrl+C copies then, whatever the pointer does.
    QTest::mousePress(view(), Qt::LeftButton, {}, {10, 50});
    view()->pointerMoved({11, 90});
    // From (10, 50) to (11, 90) the box is 1 wide and 40 high, a thin drag that still counts as a
    // box.
    QTest::mouseRelease(view(), Qt::LeftButton, {}, {11, 90});
    ASSERT_TRUE(view()->box());
    view()->pointerMoved({250, 120});
    QTest::keyClick(view(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(copied.last(), QString::fromUtf8("1 \u00D7 40"));

    // A click clears the box and brings the guides back.
    QTest::mouseClick(view(), Qt::LeftButton, {}, {250, 120});
    EXPECT_FALSE(view()->box());

    QTest::keyClick(view(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tool->windows.isEmpty(); }, 2000));
    EXPECT_EQ(grab->releases, 1);
    // The click at (250, 120) cleared the 1 by 40 box, so the last measurement is the hover's
    // again.
    EXPECT_EQ(tool->lastMeasurement, QString::fromUtf8("120 \u00D7 48")) << "kept after closing";
}

TEST_F(MeasureToolTest, ARightClickClosesIt) {
    start();
    ASSERT_FALSE(tool->windows.isEmpty());
    QTest::mouseClick(view(), Qt::RightButton, {}, {5, 5});
    EXPECT_TRUE(QTest::qWaitFor([&] { return tool->windows.isEmpty(); }, 2000));
    start();
    EXPECT_FALSE(tool->windows.isEmpty()) << "opens again";
}

TEST_F(MeasureToolTest, FailuresSayWhyAndLeaveNothingOpen) {
    const struct {
        bool failStills;
        InputGrab::Result grab;
        const char* detail;
    } table[] = {
        {true, InputGrab::Result::grabbed, "That display is no longer available."},
        {false, InputGrab::Result::failed, "Another program holds the keyboard or the pointer."},
    };
    for (const auto& row : table) {
        // Both settings are written for each row; otherwise the first row's failing stills would
        // hide the grab failure of the second.
        failStills = row.failStills;
        grab->answer = row.grab;
        // Read anew per row, so the HUD of the row before is not counted. The title is the same
        // for both failures and the detail tells them apart.
        const qsizetype log = TestLogLines::read().size();
        start();
        EXPECT_TRUE(tool->windows.isEmpty()) << row.detail;
        EXPECT_EQ(hudsSince(log), QStringList{"Couldn't freeze the screen"}) << row.detail;
        auto* hud = dynamic_cast<HUDView*>(HUD::currentPanel());
        ASSERT_NE(hud, nullptr);
        EXPECT_EQ(hud->displayedDetail(), row.detail);
    }
}

} // namespace
