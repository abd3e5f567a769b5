// The all-in-one capture bar: its model, placement, aspect lock, fields and keys.
#include "capture/selection/AllInOneBar.h"
#include "capture/selection/AllInOneBarView.h"
#include "capture/selection/AllInOneModel.h"
#include "capture/selection/SelectionOverlayController.h"
#include "capture/selection/SelectionView.h"
#include "core/Prefs.h"
#include "design/KeyPanel.h"
#include "support/TestDefaults.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Shown sizes are rounded to whole numbers, 99.5 to 100 and 40.4 to 40, but typed sizes keep their
// fraction. One unusable text makes the whole requested size empty; the other side is not applied
// alone.
TEST(CaptureBarModelTest, SizeTextsAreRoundedAndOnlyFiniteNumbersApply) {
    AllInOneModel model;
    model.showSize({99.5, 40.4});
    EXPECT_EQ(model.widthText(), "100");
    EXPECT_EQ(model.heightText(), "40");

    struct Case {
        const char* width;
        const char* height;
        std::optional<QSizeF> expected;
    };
    // Qt's number parsing accepts "nan" and "inf", so a successful parse is not enough to make a
    // size usable. Exponents count as numbers: "1e2" is 100.
    const Case cases[] = {
        {"800", "600", QSizeF(800, 600)}, {"800.5", "1e2", QSizeF(800.5, 100)},
        {"800", "abc", std::nullopt},     {"", "600", std::nullopt},
        {"nan", "600", std::nullopt},     {"800", "inf", std::nullopt},
        {"-inf", "600", std::nullopt},    {"800", "NaN", std::nullopt},
    };
    for (const Case& c : cases) {
        model.setWidthText(c.width);
        model.setHeightText(c.height);
        EXPECT_EQ(model.requestedSize(), c.expected) << c.width << " × " << c.height;
    }
}

// The panel is centred on the area: 400 + 300 / 2 - 500 / 2 = 300, and 14 below its bottom edge at
// 400 gives 414. Without room below, the same gap is taken upwards from the area's bottom: 800 -
// 14 - 90 = 696.
TEST(CaptureBarPlacementTest, BelowTheAreaElseOverItAndInsideTheFreePart) {
    struct Case {
        const char* name;
        QRectF area;
        QRectF visible;
        QPointF expected;
    };
    const QSizeF panel(500, 90);
    const QRectF screen(0, 0, 1440, 870); // the free part of a 1440 × 900 screen
    // The side rows are clamped to a margin of 8: at the right edge 1440 - 8 - 500 = 932. On the
    // 400 wide screen both margins cannot hold, and keeping the right one gives 400 - 8 - 500 =
    // -108. The second screen starts at x = 1440, so positions are in shared coordinates and not
    // relative to the screen.
    const Case cases[] = {
        {"centred 14 below", {400, 200, 300, 200}, screen, {300, 414}},
        {"no room below: over the area's lower part", {400, 600, 300, 200}, screen, {300, 696}},
        {"area under the free part: 8 above its bottom", {400, 860, 300, 30}, screen, {300, 772}},
        {"left edge", {0, 200, 100, 100}, screen, {8, 314}},
        {"right edge", {1400, 200, 40, 40}, screen, {932, 254}},
        {"narrow screen: right margin wins", {0, 200, 100, 100}, {0, 0, 400, 870}, {-108, 314}},
        {"second screen", {2000, 100, 200, 100}, {1440, 0, 1920, 1080}, {1850, 214}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            AllInOneBar::placement(c.area, panel, c.visible.size().isEmpty() ? screen : c.visible),
            c.expected)
            << c.name;
}

// The width leads and the height follows from it: 320 / (16 / 9) = 180. When that height exceeds
// the screen, the height is limited and the width is derived from it: 1000 / 0.5625 is over 900,
// so the area becomes 900 × 0.5625 = 506.25 wide.
TEST(CaptureBarAspectTest, LockedAreaKeepsLeftAndTopEdges) {
    const QSizeF screen(1440, 900);
    EXPECT_EQ(AllInOneBar::lockedArea({100, 100, 320, 50}, 16.0 / 9, screen),
              QRectF(100, 100, 320, 180));
    EXPECT_EQ(AllInOneBar::lockedArea({0, 0, 1000, 50}, 0.5625, screen), QRectF(0, 0, 506.25, 900));
    // Would pass the bottom: rests on it.
    EXPECT_EQ(AllInOneBar::lockedArea({100, 800, 320, 50}, 16.0 / 9, screen),
              QRectF(100, 720, 320, 180));
    const auto& aspects = AllInOneBarView::standardAspects();
    ASSERT_EQ(aspects.size(), 6);
    EXPECT_EQ(AllInOneBarView::aspectName(aspects, std::nullopt), "Free");
    EXPECT_EQ(AllInOneBarView::aspectName(aspects, 16.0 / 9), "16:9");
    // A ratio that is not in the list is named like no ratio at all.
    EXPECT_EQ(AllInOneBarView::aspectName(aspects, 2.0), "Free");
}

// Starts a real all-in-one overlay session for each test, with a fixed display ID and a grey still
// in place of a screen grab. The still's future is already finished, so no test waits for a
// capture. The future from run() tells whether the session has ended and with what result.
class CaptureBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        SelectionOverlayController::Sources sources;
        sources.displayID = [](QScreen*) { return DisplayID(1); };
        sources.still = [](QScreen* screen) {
            QImage image(screen->geometry().size(), QImage::Format_RGB32);
            image.fill(Qt::darkGray);
            return QtFuture::makeReadyFuture(ScreenImage{image, 1.0});
        };
        SelectionOverlayController::Configuration config;
        config.allInOne = true;
        config.settings = defaults.get();
        controller = new SelectionOverlayController(config, sources);
        // The view and the bar are fetched only after run() has started the session.
        future = controller->run();
        view = controller->views().value(0);
        bar = controller->bar();
    }
    // A test that deletes the controller itself must set the pointer to null, which makes this
    // delete a no-op. The defaults outlive the controller because members are destroyed after
    // TearDown.
    void TearDown() override { delete controller; }

    // Puts the area straight into the view's input and then reports the change by hand, so a test
    // needs no simulated drag for the bar to follow.
    void select(const QRectF& area) {
        view->input().setSelection(area);
        controller->selectionChanged(view->input());
    }

    // The test's own user defaults, registered as at launch, with no last area.
    std::unique_ptr<Defaults> defaults = registeredDefaults();
    SelectionOverlayController* controller = nullptr;
    QFuture<SelectionResult> future;
    SelectionView* view = nullptr;
    AllInOneBar* bar = nullptr;
};

TEST_F(CaptureBarTest, ShowsWithAnAreaAndFadesWithoutOne) {
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->panel()->isVisible()) << "hidden until there is an area";
    select({100, 100, 200, 120});
    EXPECT_TRUE(bar->isShown());
    EXPECT_EQ(bar->model()->widthText(), "200");
    EXPECT_EQ(bar->view()->heightField()->text(), "120");
    controller->selectionWillReset(view->input());
    // isShown() turns false as soon as the fade starts, while the panel itself stays visible until
    // the fade has ended.
    EXPECT_FALSE(bar->isShown());
    EXPECT_EQ(bar->model()->widthText(), "200") << "the texts keep their values";
    select({50, 50, 100, 100}); // back before the fade ends
    // Long enough for the first fade to have run out: had the new area not stopped it, the panel
    // would be hidden by now.
    QTest::qWait(200);
    EXPECT_TRUE(bar->panel()->isVisible());
    controller->selectionWillReset(view->input());
    QTest::qWait(250);
    EXPECT_FALSE(bar->panel()->isVisible());
}

TEST_F(CaptureBarTest, SizeFieldsApplyOnReturnOnlyWithTwoNumbers) {
    select({100, 100, 50, 50});
    QLineEdit* width = bar->view()->widthField();
    QLineEdit* height = bar->view()->heightField();
    // Cleared first, because the field already shows the area's width and the typed digits would
    // be added to it.
    width->setText("");
    QTest::keyClicks(width, "300");
    height->setText("");
    QTest::keyClicks(height, "abc");
    QTest::keyClick(height, Qt::Key_Return);
    EXPECT_EQ(*view->input().selection, QRectF(100, 100, 50, 50));
    EXPECT_FALSE(future.isFinished()) << "Return in a field is the field's";
    height->setText("");
    QTest::keyClicks(height, "200");
    // Return in either field applies both texts. The area grows from its top left corner, so (100,
    // 100) stays.
    QTest::keyClick(width, Qt::Key_Return);
    EXPECT_EQ(*view->input().selection, QRectF(100, 100, 300, 200));
}

TEST_F(CaptureBarTest, AspectLockFitsTheAreaAndFreeLeavesIt) {
    select({100, 100, 320, 50});
    bar->view()->chooseAspect(16.0 / 9);
    EXPECT_EQ(controller->aspect(), 16.0 / 9);
    EXPECT_EQ(*view->input().selection, QRectF(100, 100, 320, 180));
    EXPECT_EQ(bar->model()->heightText(), "180");
    // Unlocking only drops the ratio; the area keeps the height of 180 that the lock gave it.
    bar->view()->chooseAspect(std::nullopt);
    EXPECT_EQ(controller->aspect(), std::nullopt);
    EXPECT_EQ(*view->input().selection, QRectF(100, 100, 320, 180));
}

TEST_F(CaptureBarTest, PanelKeysActAsScreenshotAndCancel) {
    select({100, 100, 200, 100});
    QTest::keyClick(bar->panel(), Qt::Key_A);
    // Space would normally press a focused button in Qt, so this also checks that it does not end
    // the session.
    QTest::keyClick(bar->panel(), Qt::Key_Space);
    EXPECT_FALSE(future.isFinished());
    QTest::keyClick(bar->panel(), Qt::Key_Enter);
    ASSERT_TRUE(future.isFinished());
    EXPECT_EQ(future.result().kind, SelectionResult::Kind::allInOne);
    EXPECT_EQ(future.result().action, AllInOneAction::screenshot);
}

// No area is selected first, so cancelling works while the bar is still hidden.
TEST_F(CaptureBarTest, EscapeInThePanelCancels) {
    QTest::keyClick(bar->panel(), Qt::Key_Escape);
    ASSERT_TRUE(future.isFinished());
    EXPECT_TRUE(future.result().isCancelled());
}

// The bar keeps working widgets after its controller is deleted, so each button, the aspect choice
// and the Return key must cope with a controller that no longer exists. Reaching the end without a
// crash is the whole check.
TEST_F(CaptureBarTest, ControlsDoNothingOnceTheControllerIsGone) {
    auto* own = new AllInOneBar(controller); // a bar the controller does not own
    delete controller;
    // Keeps TearDown from deleting the controller a second time.
    controller = nullptr;
    for (QAbstractButton* button : own->view()->findChildren<QAbstractButton*>())
        button->click();
    own->view()->chooseAspect(1.0);
    QTest::keyClick(own->panel(), Qt::Key_Return);
    delete own;
    SUCCEED();
}

} // namespace
