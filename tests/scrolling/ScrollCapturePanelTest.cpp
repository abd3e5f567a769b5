// The scrolling capture's panel and border on screen: what each phase shows, the keys that
// start, finish and cancel, and a border that stays outside the area.
#include "design/KeyPanel.h"
#include "design/RegionBorder.h"
#include "design/controls/PillSegmented.h"
#include "scrolling/ScrollCaptureController.h"
#include "scrolling/ScrollCaptureModel.h"
#include "scrolling/ScrollCapturePanelView.h"
#include "support/RecordingReplies.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Checks the panel first as a bare view over a model, then through a whole controller whose
// environment is made of lambdas. In the controller tests a grab answers at once with a white
// frame, and `after` parks the next step in `pending` until the test runs it by hand, so no test
// waits for a real delay. The lambdas hold references to locals, which is why those are declared
// before the controller and outlive it. Events are pumped after a start or a parked step, before
// its outcome is checked.
TEST(ScrollCapturePanelTest, EachPhaseShowsItsControls) {
    ScrollCaptureModel model;
    ScrollCapturePanelView view(&model, false);
    view.resize(220, 470);
    view.show();
    EXPECT_TRUE(view.directionPicker()->isVisible());
    EXPECT_EQ(view.mainButton()->isVisible(), true);
    EXPECT_EQ(view.statusLabel()->text(), ScrollCaptureModel::readyStatus());
    EXPECT_FALSE(view.warningLabel()->isVisible());

    // No events are processed between these setters and the checks below, so the view has to
    // follow the model synchronously.
    model.setPhase(ScrollCaptureModel::Phase::autoScrolling);
    model.setWarning(QStringLiteral("Scroll a little slower"));
    model.setLengthText("1250 pt");
    EXPECT_FALSE(view.directionPicker()->isVisible()) << "the direction is fixed after Start";
    EXPECT_TRUE(view.warningLabel()->isVisible());
    EXPECT_EQ(view.autoButton()->toolTip(), "Pause auto-scroll");
    // The variable only has to exist, even an empty value counts; the picture is for looking at
    // and no check depends on it.
    if (qEnvironmentVariableIsSet("DUMP"))
        view.grab().save("/tmp/scroll_panel.png");
}

// Before Start: "Auto" says what it is, the picker names both directions, and every button
// of the row fits the panel's width.
TEST(ScrollCapturePanelTest, TheReadyRowFitsAndNamesItsButtons) {
    ScrollCaptureModel model;
    ScrollCapturePanelView view(&model, false);
    view.resize(220, 470);
    view.show();
    // Delivers the posted layout events, so the positions read below are settled.
    QCoreApplication::processEvents();
    auto* autoStart = qobject_cast<QAbstractButton*>(view.autoButton());
    ASSERT_NE(autoStart, nullptr);
    EXPECT_EQ(autoStart->text(), "Auto");
    EXPECT_EQ(view.directionPicker()->symbols(),
              QStringList({"arrow.up.arrow.down", "arrow.left.arrow.right"}));
    for (QWidget* button : {view.cancelButton(), view.autoButton(), view.mainButton()}) {
        // A widget's own geometry is relative to its direct parent, so the origin is mapped into
        // the view before the rectangles are compared.
        EXPECT_TRUE(view.rect().contains(QRect(button->mapTo(&view, QPoint()), button->size())));
        // A button that took the focus on a click or Tab would draw the key presses away from the
        // panel.
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    }
    // QRect::right() is left + width - 1, so this asks for at least 7 clear pixels: a button at 10
    // with width 50 has right() 59, and the next may start at 67.
    EXPECT_LE(view.cancelButton()->geometry().right() + 8, view.autoButton()->geometry().left());
    if (qEnvironmentVariableIsSet("DUMP"))
        view.grab().save("/tmp/scroll_panel_ready.png");
}

TEST(ScrollCapturePanelTest, KeysStartFinishAndCancelAndTheBorderStaysOutside) {
    RecordingReplies replies;
    QList<ScreenImage> delivered;
    std::function<void()> pending;
    ScrollCaptureController::Environment env;
    env.grab = [](QScreen*, const QRectF& rect) {
        QImage frame(rect.size().toSize(), QImage::Format_RGB32);
        // A new QImage has uninitialised pixels; the fill makes every grabbed frame of one size
        // identical.
        frame.fill(Qt::white);
        return QtFuture::makeReadyFuture(ScreenImage{frame, 1.0});
    };
    env.frames = [](const QImage& first, bool horizontal) {
        return ScrollFrames::stitcher(first, horizontal);
    };
    env.deliver = [&](const ScreenImage& image, RequestToken) { delivered << image; };
    env.replies = &replies;
    // Holds one step at a time: a second call before the first has run replaces it.
    env.after = [&](int, QObject*, std::function<void()> then) { pending = std::move(then); };
    env.now = [] { return 0.0; };
    ScrollCaptureController controller(env);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRectF area(100, 100, 300, 300);

    // Both rounds use the same controller, so the second also shows that a capture can start again
    // after one has finished.
    for (Qt::Key finish : {Qt::Key_Return, Qt::Key_Enter}) {
        controller.start(area, screen, replies.token());
        ASSERT_NE(controller.panel(), nullptr);
        KeyPanel* panel = controller.panel();
        // Compared with the controller's region rather than `area`, because placing the panel may
        // trim what is captured.
        EXPECT_FALSE(QRectF(panel->geometry()).intersects(controller.region()));
        for (QWidget* strip : controller.border()->windows())
            EXPECT_FALSE(QRectF(strip->geometry()).intersects(controller.region()));
        QTest::keyClick(panel, Qt::Key_A); // swallowed: nothing happens
        EXPECT_EQ(controller.model()->phase(), ScrollCaptureModel::Phase::ready);
        QTest::keyClick(panel, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(controller.model()->phase(), ScrollCaptureModel::Phase::capturing);
        // Qt reports the keypad's Enter with KeypadModifier, so the simulated press carries it
        // too.
        QTest::keyClick(panel, finish,
                        finish == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        ASSERT_TRUE(pending);
        // The exchange empties `pending` before the call and keeps the running closure alive in a
        // temporary, so a step that schedules its successor neither destroys itself nor has the
        // successor wiped.
        std::exchange(pending, nullptr)();
        QCoreApplication::processEvents();
        EXPECT_FALSE(controller.active);
    }
    // One image for each finish key.
    EXPECT_EQ(delivered.size(), 2);

    // Esc before Start cancels and answers.
    controller.start(area, screen, replies.token());
    QTest::keyClick(controller.panel(), Qt::Key_Escape);
    // Before Start the cancel takes effect within the key press; no parked step has to run first.
    EXPECT_FALSE(controller.active);
    EXPECT_EQ(replies.answers.last(), "cancelled");
    QCoreApplication::processEvents();
}

// Stitches nothing: every frame after the first is one the page cannot be matched to.
class NoOverlapFrames final : public ScrollFrames {
public:
    ScrollStitcher::AddResult add(const QImage&) override {
        return ScrollStitcher::AddResult::noOverlap();
    }
    QImage makeImage() const override { return QImage(10, 10, QImage::Format_RGB32); }
    QImage makePreview(int) const override { return {}; }
    // Agrees with the height of the image from makeImage().
    qint64 rows() const override { return 10; }
};

// An area as wide as the screen leaves no room beside it: the slim bar along the screen's
// edge still offers both directions, the status line and the stitcher's warnings.
TEST(ScrollCapturePanelTest, TheSlimBarOffersBothDirectionsAndShowsWarnings) {
    RecordingReplies replies;
    std::function<void()> pending;
    double now = 0;
    ScrollCaptureController::Environment env;
    env.grab = [](QScreen*, const QRectF& rect) {
        QImage frame(rect.size().toSize(), QImage::Format_RGB32);
        frame.fill(Qt::white);
        return QtFuture::makeReadyFuture(ScreenImage{frame, 1.0});
    };
    // The first frame is ignored, and `deliver` stays unset because this test ends by cancelling,
    // not by finishing.
    env.frames = [](const QImage&, bool) { return std::make_unique<NoOverlapFrames>(); };
    env.replies = &replies;
    env.after = [&](int, QObject*, std::function<void()> then) { pending = std::move(then); };
    // Read by reference, so the test moves the controller's clock by changing `now`.
    env.now = [&now] { return now; };
    ScrollCaptureController controller(env);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect visible = screen->availableGeometry();
    // Spans the full available width, which leaves no free column on either side for the tall
    // panel.
    controller.start(QRectF(visible.left(), visible.top() + 100, visible.width(), 300), screen,
                     replies.token());
    ASSERT_NE(controller.panel(), nullptr);
    auto* view = controller.panel()->findChild<ScrollCapturePanelView*>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->slim());
    // Lays the bar out at once; the click below needs the real position of the picker's segment.
    controller.panel()->layout()->activate();

    PillSegmented* picker = view->directionPicker();
    ASSERT_TRUE(picker->isVisible());
    ASSERT_EQ(picker->options().size(), 2);
    EXPECT_EQ(picker->shownTitle(0), "Vertical");
    EXPECT_EQ(picker->shownTitle(1), "Horizontal");
    // segmentRect() is in the picker's own coordinates, the ones mouseClick expects.
    QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(1).center().toPoint());
    EXPECT_TRUE(controller.model()->horizontal());
    EXPECT_EQ(view->statusLabel()->text(), ScrollCaptureModel::readyStatus());
    EXPECT_TRUE(view->statusLabel()->isVisible());
    if (qEnvironmentVariableIsSet("DUMP"))
        view->grab().save("/tmp/scroll_slim_ready.png");

    QTest::keyClick(controller.panel(), Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_TRUE(pending);
    // No pass has run yet, so there is nothing to warn about.
    EXPECT_FALSE(view->warningLabel()->isVisible());
    now += 1;
    // Leaves `pending` empty, which the loop below relies on: it ends when the next step is
    // parked, or when the capture stops, so a stopped capture cannot keep it waiting.
    std::exchange(pending, nullptr)();
    // The stitcher answers from a worker; then the next pass is scheduled.
    while (!pending && controller.active)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->warningLabel()->isVisible());
    EXPECT_EQ(view->warningLabel()->text(), "Scroll a little slower");
    // The wording follows the direction picked by the click above.
    EXPECT_EQ(view->statusLabel()->text(), "Scroll right. Press Done when finished.");
    EXPECT_FALSE(picker->isVisible()) << "the direction is fixed after Start";
    // The cast gives both list entries the same pointer type, without which the braced list does
    // not compile.
    for (QWidget* part : {static_cast<QWidget*>(view->warningLabel()), view->mainButton()})
        EXPECT_TRUE(view->rect().contains(QRect(part->mapTo(view, QPoint()), part->size())));
    if (qEnvironmentVariableIsSet("DUMP"))
        view->grab().save("/tmp/scroll_slim_capturing.png");
    QTest::keyClick(controller.panel(), Qt::Key_Escape);
    // Unlike Esc before Start, the parked step is run here before the controller is expected to be
    // inactive.
    ASSERT_TRUE(pending);
    std::exchange(pending, nullptr)();
    EXPECT_FALSE(controller.active);
}

} // namespace
