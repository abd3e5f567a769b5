// One run of the selection overlay with real views on the offscreen screen and fake stills
// and windows.
#include "capture/selection/AllInOneBar.h"
#include "capture/selection/AllInOneModel.h"
#include "capture/selection/SelectionOverlayController.h"
#include "capture/selection/SelectionView.h"
#include "core/Prefs.h"
#include "design/HUD.h"
#include "support/TestDefaults.h"

#include <QBackingStore>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The fake display lookup in SetUp answers this id for whichever screen it is asked about. A last
// area stored with it belongs to the screen under test; one stored with a different id, such as 8,
// does not.
constexpr DisplayID displayOfScreen(7);

// The source callbacks capture this fixture, so the controller using them must be gone before the
// fixture is. Positions given to a view count from its own top-left corner, while results come
// back in global coordinates, hence the screen.topLeft() added in the expected rectangles.
class SelectionOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        screen = QGuiApplication::primaryScreen()->geometry();
        sources.displayID = [](QScreen*) { return displayOfScreen; };
        sources.still = [this](QScreen*) {
            // Remembers whether overlay views already existed when the still was asked for. The
            // null test is needed because the member is assigned only after the controller's
            // constructor has returned.
            stillRequestedWithViews = controller && !controller->views().isEmpty();
            QImage image(screen.size(), QImage::Format_RGB32);
            image.fill(qRgb(40, 120, 200));
            return QtFuture::makeReadyFuture(ScreenImage{image, 1.0});
        };
        // Frontmost first, and overlapping on purpose: (100, 100) lies in both windows, (400, 400)
        // only in Back and (700, 550) in neither.
        sources.windows = [] {
            return QList<WindowInfo>{{1, 10, "Front", "", QRectF(0, 0, 300, 300)},
                                     {2, 11, "Back", "", QRectF(0, 0, 600, 500)}};
        };
    }
    // Deleting null does nothing, so a test that frees or hands over its controller must set the
    // member to null to prevent a second delete.
    void TearDown() override { delete controller; }

    // Brings a run up in the order the overlay needs: settings, controller, stills if the
    // configuration wants them, then run(). Any settings already in the configuration are replaced
    // by the test's own defaults. A test that changes the sources or the stored last area must do
    // so before calling this.
    SelectionView* start(SelectionOverlayController::Configuration config) {
        config.settings = defaults.get();
        controller = new SelectionOverlayController(config, sources);
        if (controller->needsStills()) {
            auto loaded = controller->loadSnapshots();
            // The event loop keeps turning while the stills load, so that work finishing on this
            // thread can complete; a blocking wait would hold it up.
            while (!loaded.isFinished())
                QCoreApplication::processEvents();
        }
        future = controller->run();
        // With no views, value(0) gives null instead of reading past the end of the list.
        return controller->views().value(0);
    }

    // A left-button drag through the view, as the window system delivers it.
    static void drag(SelectionView* view, QPoint from, QPoint to) {
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        // Built by hand so that the move reports the left button as held: the button that changed
        // is none, the buttons that are down are the left one. Without the held button it would be
        // a plain hover.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), view->mapToGlobal(QPointF(to)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &move);
        QTest::mouseRelease(view, Qt::LeftButton, {}, to);
    }

    // The settings are left unset here because start() fills them in.
    SelectionOverlayController::Configuration allInOne() {
        SelectionOverlayController::Configuration config;
        config.allInOne = true;
        config.hint = SelectionOverlayController::allInOneHint();
        return config;
    }

    // The test's own user defaults, registered as at launch, with no last area.
    std::unique_ptr<Defaults> defaults = registeredDefaults();
    QRect screen;
    SelectionOverlayController::Sources sources;
    SelectionOverlayController* controller = nullptr;
    QFuture<SelectionResult> future;
    bool stillRequestedWithViews = false;
};

TEST_F(SelectionOverlayTest, StillsComeBeforeTheOverlayAndFillEveryScreen) {
    SelectionOverlayController::Configuration config;
    config.frozen = true;
    SelectionView* view = start(config);
    ASSERT_NE(view, nullptr);
    // The flag is written when the still is requested, so false means that no view was up at that
    // moment. That a still did arrive is shown by hasSnapshot() on the next line.
    EXPECT_FALSE(stillRequestedWithViews);
    EXPECT_TRUE(view->hasSnapshot());
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->geometry(), screen);
}

TEST_F(SelectionOverlayTest, AKeptOverlayWindowStartsTheNextRunClean) {
    // A finished run's window is kept for the next one: nothing of the first run may show
    // or answer there.
    Prefs::setLastArea(LastArea{QRectF(10, 20, 300, 200), displayOfScreen}, *defaults);
    SelectionOverlayController::Configuration first = allInOne();
    first.frozen = true;
    SelectionView* firstView = start(first);
    ASSERT_TRUE(firstView->input().selection.has_value());
    // Keeps the first controller alive through the second run, so that an answer it wrongly gave
    // to the reused window would still be noticed.
    std::unique_ptr<SelectionOverlayController> firstRun(controller);
    QSignalSpy firstShown(firstRun.get(), &SelectionOverlayController::overlayShown);
    // Waits at most 200 times 10 ms, about two seconds, and stops as soon as the signal has come.
    for (int i = 0; i < 200 && firstShown.isEmpty(); ++i)
        QTest::qWait(10);
    ASSERT_EQ(firstShown.size(), 1);
    QTest::keyClick(firstView, Qt::Key_Escape);
    ASSERT_TRUE(future.isFinished());
    EXPECT_FALSE(firstView->isVisible());
    // Emptied so that the later check on this spy counts only what the first controller emits
    // during the second run.
    firstShown.clear();

    SelectionOverlayController::Configuration second;
    second.frozen = true;
    // firstRun owns the old controller now. The member has to let go of it before start() stores
    // the new one.
    controller = nullptr;
    // Differs from the colour SetUp uses, so a pixel left over from the first still cannot pass
    // for the new one.
    const QRgb secondStill = qRgb(200, 90, 30);
    sources.still = [this, secondStill](QScreen*) {
        QImage image(screen.size(), QImage::Format_RGB32);
        image.fill(secondStill);
        return QtFuture::makeReadyFuture(ScreenImage{image, 1.0});
    };
    QCursor::setPos(screen.center()); // pointer decorations stay in the middle
    SelectionView* view = start(second);
    ASSERT_EQ(view, firstView); // the kept window
    // Attached only after run() was called, so this relies on overlayShown being emitted later,
    // from the event loop.
    QSignalSpy secondShown(controller, &SelectionOverlayController::overlayShown);
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(view->hasSnapshot());
    EXPECT_FALSE(view->input().selection.has_value());
    for (int i = 0; i < 200 && secondShown.isEmpty(); ++i)
        QTest::qWait(10);
    EXPECT_EQ(secondShown.size(), 1);
    EXPECT_TRUE(firstShown.isEmpty());
    // What the window shows is the new still: no veil, border or still of the first run,
    // also where the first paint drew nothing but decorations over a copied still.
    const auto* shownImage = dynamic_cast<const QImage*>(view->backingStore()->paintDevice());
    ASSERT_NE(shownImage, nullptr);
    // The samples cover the places where leftovers would show: (10, 20) is the corner of the first
    // run's area, (150, 120) is inside it, and the others lie near the corners of the screen,
    // outside it. The pointer was moved to the centre, away from them all.
    const QPoint far(screen.width() - 6, screen.height() - 6);
    for (const QPoint p : {QPoint(5, 5), QPoint(150, 120), QPoint(10, 20), QPoint(far.x(), 5), far})
        EXPECT_EQ(shownImage->pixel(p), secondStill) << p.x() << "," << p.y();

    drag(view, QPoint(100, 100), QPoint(300, 200));
    ASSERT_TRUE(future.isFinished());
    EXPECT_EQ(future.result().kind, SelectionResult::Kind::area);
    EXPECT_EQ(future.result().rect, QRect(screen.topLeft() + QPoint(100, 100), QSize(200, 100)));
}

TEST_F(SelectionOverlayTest, DoubleEscapeGivesOneResult) {
    SelectionView* view = start({});
    QSignalSpy finished(controller, &SelectionOverlayController::finished);
    QTest::keyClick(view, Qt::Key_Escape);
    // The run has already ended here, yet the key goes to the same view, which therefore has to
    // outlive its run.
    QTest::keyClick(view, Qt::Key_Escape);
    // A third ending, this time past the view and with a real area. The first answer must stand,
    // so the result stays cancelled.
    controller->finish(SelectionResult::area(QRect(0, 0, 10, 10), nullptr));
    EXPECT_EQ(finished.size(), 1);
    ASSERT_TRUE(future.isFinished());
    EXPECT_EQ(future.results().size(), 1);
    EXPECT_TRUE(future.result().isCancelled());
    EXPECT_TRUE(controller->views().isEmpty());
}

TEST_F(SelectionOverlayTest, MouseDragThroughTheViewFinishes) {
    SelectionView* view = start({});
    drag(view, QPoint(100, 100), QPoint(300, 200));
    ASSERT_TRUE(future.isFinished());
    EXPECT_EQ(future.result().kind, SelectionResult::Kind::area);
    // From (100, 100) to (300, 200) makes 200 by 100: the end point is not counted as an extra
    // pixel.
    EXPECT_EQ(future.result().rect, QRect(screen.topLeft() + QPoint(100, 100), QSize(200, 100)));
}

TEST_F(SelectionOverlayTest, ReturnAcceptsTheRestoredLastArea) {
    // Stored before start() so that the new run finds it. The rectangle is relative to its
    // display, as the comparison with the view's selection shows.
    Prefs::setLastArea(LastArea{QRectF(10, 20, 300, 200), displayOfScreen}, *defaults);
    SelectionView* view = start(allInOne());
    ASSERT_TRUE(view->input().selection.has_value());
    EXPECT_EQ(*view->input().selection, QRectF(10, 20, 300, 200));
    EXPECT_TRUE(controller->showingRestoredArea());
    EXPECT_EQ(controller->bar()->model()->widthText(), "300");
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(future.isFinished());
    const SelectionResult result = future.result();
    EXPECT_EQ(result.kind, SelectionResult::Kind::allInOne);
    EXPECT_EQ(result.action, AllInOneAction::screenshot);
    EXPECT_EQ(result.rect, QRect(screen.topLeft() + QPoint(10, 20), QSize(300, 200)));
}

TEST_F(SelectionOverlayTest, LastAreaIsRestoredOnlyOnItsDisplayAndWhenLargeEnough) {
    struct Case {
        const char* name;
        LastArea last;
        std::optional<QRectF> expected;
    };
    // In the last row the right edge is -50 + 100.5 = 50.5. Cutting at the left screen edge leaves
    // 0 to 50.5, which is then rounded outward to a width of 51.
    const Case cases[] = {
        {"3 points wide", {QRectF(10, 10, 3, 100), displayOfScreen}, std::nullopt},
        {"another display", {QRectF(10, 10, 300, 100), DisplayID(8)}, std::nullopt},
        {"partly off screen is cut",
         {QRectF(-50, 10, 100.5, 100), displayOfScreen},
         QRectF(0, 10, 51, 100)},
    };
    for (const Case& c : cases) {
        Prefs::setLastArea(c.last, *defaults);
        SelectionView* view = start(allInOne());
        EXPECT_EQ(view->input().selection, c.expected) << c.name;
        EXPECT_EQ(controller->showingRestoredArea(), c.expected.has_value()) << c.name;
        // Each case ends its run and frees the controller before the next start() overwrites the
        // pointer. The defaults are shared, so each case also replaces the last area of the one
        // before.
        controller->finish(SelectionResult::cancelled());
        delete controller;
        controller = nullptr;
    }
}

TEST_F(SelectionOverlayTest, PerformRoundsOutwardAndRefusesTinyAreas) {
    SelectionView* view = start(allInOne());
    view->input().setSelection(QRectF(10, 10, 3, 50));
    controller->selectionChanged(view->input());
    controller->perform(AllInOneAction::text);
    // A refused area leaves the run open, so the user can select again; only a message panel
    // appears.
    EXPECT_FALSE(future.isFinished());
    ASSERT_NE(HUD::currentPanel(), nullptr) << "Select an area first";

    // The edges 10.25 and 13.75 round outward to 10 and 14, giving a width of 4. That is accepted
    // although the raw width is 3.5, while the exact 3 above was refused, so the size is judged
    // after rounding.
    view->input().setSelection(QRectF(10.25, 10, 3.5, 50));
    controller->perform(AllInOneAction::text);
    ASSERT_TRUE(future.isFinished());
    EXPECT_EQ(future.result().action, AllInOneAction::text);
    EXPECT_EQ(future.result().rect, QRect(screen.topLeft() + QPoint(10, 10), QSize(4, 50)));
}

TEST_F(SelectionOverlayTest, SetSizeKeepsTheTopLeftAndStaysOnScreen) {
    SelectionView* view = start(allInOne());
    const double w = screen.width(), h = screen.height();
    controller->setSize(w + 500, h + 300); // no selection: the whole screen
    EXPECT_EQ(*view->input().selection, QRectF(0, 0, w, h));
    // From w - 140, a width of 400 would end 260 past the right edge, so the left edge moves back
    // by 260 to w - 400.
    view->input().setSelection(QRectF(w - 140, 50, 100, 100));
    controller->setSize(400, 300); // pushed left until it fits, top edge kept
    EXPECT_EQ(*view->input().selection, QRectF(w - 400, 50, 400, 300));
    // A width of 3 is too small, so the whole request is dropped and the selection keeps its
    // previous size.
    controller->setSize(3, 300);
    EXPECT_EQ(*view->input().selection, QRectF(w - 400, 50, 400, 300));
    // Takes the whole screen, whatever is selected at that moment.
    controller->performFullscreen();
    ASSERT_TRUE(future.isFinished());
    EXPECT_EQ(future.result().rect, screen);
}

TEST_F(SelectionOverlayTest, WindowModeHoversTheFrontmostWindow) {
    SelectionView* view = start({});
    view->input().setSelection(QRectF(10, 10, 50, 50));
    controller->toggleMode();
    EXPECT_EQ(controller->mode(), SelectionMode::window);
    EXPECT_FALSE(view->input().selection.has_value()) << "switching clears the area";
    // updateHover() is given global points, unlike mouseDown() below, which takes a point within
    // the view.
    const QPointF origin = screen.topLeft();
    controller->updateHover(origin + QPointF(100, 100));
    EXPECT_EQ(controller->hoveredWindow()->id, 1u);
    controller->updateHover(origin + QPointF(400, 400));
    EXPECT_EQ(controller->hoveredWindow()->id, 2u);
    controller->updateHover(origin + QPointF(700, 550));
    EXPECT_FALSE(controller->hoveredWindow().has_value());
    // The previous point left no window hovered, so Front is hovered again before the click that
    // is to choose it.
    controller->updateHover(origin + QPointF(100, 100));
    view->input().mouseDown(QPointF(100, 100));
    view->input().mouseUp();
    ASSERT_TRUE(future.isFinished());
    EXPECT_EQ(future.result().kind, SelectionResult::Kind::window);
    EXPECT_EQ(future.result().window->ownerName, "Front");
}

} // namespace
