// The scrolling capture's panel and border on screen: what each phase shows, the keys that
// start, finish and cancel, and a border that stays outside the area.
#include "design/KeyPanel.h"
#include "design/RegionBorder.h"
#include "scrolling/ScrollCaptureController.h"
#include "scrolling/ScrollCaptureModel.h"
#include "scrolling/ScrollCapturePanelView.h"
#include "support/RecordingReplies.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(ScrollCapturePanelTest, EachPhaseShowsItsControls) {
    ScrollCaptureModel model;
    ScrollCapturePanelView view(&model, false);
    view.resize(220, 470);
    view.show();
    EXPECT_TRUE(view.directionPicker()->isVisible());
    EXPECT_EQ(view.mainButton()->isVisible(), true);
    EXPECT_EQ(view.statusLabel()->text(), ScrollCaptureModel::readyStatus());
    EXPECT_FALSE(view.warningLabel()->isVisible());

    model.setPhase(ScrollCaptureModel::Phase::autoScrolling);
    model.setWarning(QStringLiteral("Scroll a little slower"));
    model.setLengthText("1250 pt");
    EXPECT_FALSE(view.directionPicker()->isVisible()) << "the direction is fixed after Start";
    EXPECT_TRUE(view.warningLabel()->isVisible());
    EXPECT_EQ(view.autoButton()->toolTip(), "Pause auto-scroll");
    if (qEnvironmentVariableIsSet("DUMP"))
        view.grab().save("/tmp/scroll_panel.png");
}

TEST(ScrollCapturePanelTest, KeysStartFinishAndCancelAndTheBorderStaysOutside) {
    RecordingReplies replies;
    QList<ScreenImage> delivered;
    std::function<void()> pending;
    ScrollCaptureController::Environment env;
    env.grab = [](QScreen*, const QRectF& rect) {
        QImage frame(rect.size().toSize(), QImage::Format_RGB32);
        frame.fill(Qt::white);
        return QtFuture::makeReadyFuture(ScreenImage{frame, 1.0});
    };
    env.frames = [](const QImage& first, bool horizontal) {
        return ScrollFrames::stitcher(first, horizontal);
    };
    env.deliver = [&](const ScreenImage& image, RequestToken) { delivered << image; };
    env.replies = &replies;
    env.after = [&](int, QObject*, std::function<void()> then) { pending = std::move(then); };
    env.now = [] { return 0.0; };
    ScrollCaptureController controller(env);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRectF area(100, 100, 300, 300);

    for (Qt::Key finish : {Qt::Key_Return, Qt::Key_Enter}) {
        controller.start(area, screen, replies.token());
        ASSERT_NE(controller.panel(), nullptr);
        KeyPanel* panel = controller.panel();
        EXPECT_FALSE(QRectF(panel->geometry()).intersects(controller.region()));
        for (QWidget* strip : controller.border()->windows())
            EXPECT_FALSE(QRectF(strip->geometry()).intersects(controller.region()));
        QTest::keyClick(panel, Qt::Key_A); // swallowed: nothing happens
        EXPECT_EQ(controller.model()->phase(), ScrollCaptureModel::Phase::ready);
        QTest::keyClick(panel, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(controller.model()->phase(), ScrollCaptureModel::Phase::capturing);
        QTest::keyClick(panel, finish,
                        finish == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        ASSERT_TRUE(pending);
        std::exchange(pending, nullptr)();
        QCoreApplication::processEvents();
        EXPECT_FALSE(controller.active);
    }
    EXPECT_EQ(delivered.size(), 2);

    // Esc before Start cancels and answers.
    controller.start(area, screen, replies.token());
    QTest::keyClick(controller.panel(), Qt::Key_Escape);
    EXPECT_FALSE(controller.active);
    EXPECT_EQ(replies.answers.last(), "cancelled");
    QCoreApplication::processEvents();
}

} // namespace
