/*
 * Drives pins the way a user does and reads back the outcome. A test opens one through
 * PinController::pin, sends keys to its view or triggers items of its menu, and then checks zoom,
 * geometry, opacity or lock state. Open pins are looked up by window keeper, so
 * PinController::all(windows) shows whether one has closed. Some tests leave that path: one paints
 * a PinView without a controller, another watches the window level of dialogs opened around a pin.
 */
#include "pin/PinController.h"
#include "core/Defaults.h"
#include "core/Prefs.h"
#include "pin/PinPanel.h"
#include "pin/PinView.h"
#include "shell/AppDelegate.h"
#include "shell/Services.h"
#include "support/Contrast.h"
#include "support/TestLogLines.h"
#include "support/TestServices.h"

#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {
// Switched on during static initialisation, before a test runs, because the opening test reads
// back the "pin-shown" line.
const bool logOn = TestLogLines::enable();

class PinControllerTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Closing a pin takes it out of the registry, so the loop walks a copy of the list.
        for (PinController* pin : QList<PinController*>(PinController::all(windows)))
            pin->close();
        QApplication::processEvents();
    }

    // What the application hands a pin: the navigator its Annotate goes through and the
    // defaults its Save starts from.
    TestServices app;
    // These references are taken from `app`, so it has to be declared, and thus built, before
    // them.
    WindowKeeper& windows = app.services.windows();
    Navigator& navigator = app.services.navigator();

    // `scale` is pixels per point: a 2000 × 1000 bitmap at scale 2 measures 1000 × 500 points, its
    // size at zoom 1.
    static ScreenImage image(int w, int h, double scale = 1) {
        QImage bitmap(w, h, QImage::Format_ARGB32_Premultiplied);
        bitmap.fill(Qt::darkMagenta);
        return ScreenImage{bitmap, scale};
    }
    static QAction* item(QMenu* menu, const QString& title) {
        for (QAction* a : menu->actions()) {
            // The title is compared before a submenu is searched, so an entry that opens a submenu
            // can be found by its own title as well as by the titles inside it.
            if (a->text() == title)
                return a;
            if (a->menu())
                if (QAction* inner = item(a->menu(), title))
                    return inner;
        }
        return nullptr;
    }
};

TEST_F(PinControllerTest, OpensFittedOnTheScreenAndKeysZoomAboutTheCentre) {
    // The offscreen screen is 800 × 600: 60 % is 480 × 360.
    PinController* pin =
        PinController::pin(windows, navigator, *app.defaults, image(2000, 1000, 2));
    ASSERT_EQ(PinController::all(windows), QList<PinController*>{pin});
    // The image is 1000 × 500 points: 480 / 1000 = 0.48 and 360 / 500 = 0.72. The smaller ratio
    // wins, which makes the panel 480 × 240.
    EXPECT_DOUBLE_EQ(pin->zoom(), 0.48);
    const QRect opened = pin->panel()->geometry();
    EXPECT_EQ(opened.size(), QSize(480, 240));
    EXPECT_EQ(opened.center(), QGuiApplication::primaryScreen()->availableGeometry().center());
    const auto shown = TestLogLines::read("pin-shown");
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last().value("width").toInt(), 480);

    QTest::keyClick(pin->view(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(pin->zoom(), 1.0);
    EXPECT_EQ(pin->panel()->size(), QSize(1000, 500));
    EXPECT_EQ(pin->panel()->geometry().center(), opened.center());
    EXPECT_EQ(pin->view()->badge(), QString("100%"));

    QTest::keyClick(pin->view(), Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_NEAR(pin->zoom(), 1.1, 1e-12);
    QTest::keyClick(pin->view(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_NEAR(pin->zoom(), 1.0, 1e-12);

    const QPoint at = pin->panel()->pos();
    QTest::keyClick(pin->view(), Qt::Key_Left);
    // A plain arrow moves the pin by 1, Shift and Alt together make it 10; the two moves add up to
    // (-1, 10).
    QTest::keyClick(pin->view(), Qt::Key_Down, Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_EQ(pin->panel()->pos(), at + QPoint(-1, 10));

    QTest::keyClick(pin->view(), Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_TRUE(PinController::all(windows).isEmpty());
}

TEST_F(PinControllerTest, LockPassesClicksThroughUntilUnlocked) {
    PinController* first = PinController::pin(windows, navigator, *app.defaults, image(100, 80));
    PinController* second = PinController::pin(windows, navigator, *app.defaults, image(100, 80));
    EXPECT_FALSE(PinController::anyLocked(windows));
    std::unique_ptr<QMenu> menu(first->menu());
    QAction* lock = item(menu.get(), "Lock (Click Through)");
    ASSERT_NE(lock, nullptr);
    lock->trigger();
    EXPECT_TRUE(first->isLocked());
    EXPECT_TRUE(first->panel()->isClickThrough());
    EXPECT_FALSE(second->panel()->isClickThrough());
    EXPECT_TRUE(PinController::anyLocked(windows));

    PinController::unlockAll(windows);
    EXPECT_FALSE(PinController::anyLocked(windows));
    EXPECT_FALSE(first->panel()->isClickThrough());

    // The pin's own key unlocks it too.
    first->lock();
    QTest::keyClick(first->view(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_FALSE(first->isLocked());
}

TEST_F(PinControllerTest, MenuChecksTheChosenOpacityAndClosesThePin) {
    PinController* pin = PinController::pin(windows, navigator, *app.defaults, image(100, 80));
    std::unique_ptr<QMenu> menu(pin->menu());
    for (const char* title : {"Copy", "Save As\u2026", "Annotate", "Opacity", "Actual Size",
                              "Lock (Click Through)", "Close"})
        EXPECT_NE(item(menu.get(), QString::fromUtf8(title)), nullptr) << title;
    EXPECT_TRUE(item(menu.get(), "100%")->isChecked());
    item(menu.get(), "50%")->trigger();
    // Qt keeps a window's opacity in 255 steps, so 0.5 need not read back exactly.
    EXPECT_NEAR(pin->panel()->windowOpacity(), 0.5, 0.01);
    // The check marks are looked up in a menu built after the change. reset() also deletes the old
    // menu, so actions found in it earlier must not be used again.
    menu.reset(pin->menu());
    EXPECT_TRUE(item(menu.get(), "50%")->isChecked());
    EXPECT_FALSE(item(menu.get(), "100%")->isChecked());

    item(menu.get(), "Close")->trigger();
    EXPECT_TRUE(PinController::all(windows).isEmpty());
}

TEST_F(PinControllerTest, ClosingTheWindowByOtherMeansForgetsThePin) {
    PinController* pin = PinController::pin(windows, navigator, *app.defaults, image(100, 80));
    // This goes past PinController::close(), so the controller has to notice by itself that its
    // panel has closed.
    pin->panel()->close();
    EXPECT_TRUE(PinController::all(windows).isEmpty());
}

TEST_F(PinControllerTest, TheUnlockUrlCommandFreesLockedPinsWithoutATray) {
    PinController* pin = PinController::pin(windows, navigator, *app.defaults, image(100, 80));
    AppDelegate delegate(app.services);
    // The first URL differs from the working one in letter case and the second in its scheme; both
    // must leave the pin locked.
    const struct {
        const char* url;
        bool unlocks;
    } cases[] = {{"vistrel://Unlock-Pins", false},
                 {"other://unlock-pins", false},
                 {"vistrel://unlock-pins", true}};
    for (const auto& c : cases) {
        pin->lock();
        delegate.handle(c.url);
        EXPECT_EQ(pin->isLocked(), !c.unlocks) << c.url;
    }
}

TEST_F(PinControllerTest, WithoutACompositorAWhitePinHasAnEdgeOnWhiteAndOnDark) {
    QImage white(300, 200, QImage::Format_ARGB32_Premultiplied);
    white.fill(Qt::white);
    PinView view(nullptr, white, false);
    view.resize(300, 200);
    const QImage shown = view.grab().toImage();
    for (const QPoint& edge :
         {QPoint(0, 100), QPoint(299, 100), QPoint(150, 0), QPoint(150, 199)}) {
        // The rim must be a middle tone: a light one would fail against white and a dark one
        // against the dark grey.
        const QColor rim = shown.pixelColor(edge);
        // Beside white windows and beside dark ones.
        EXPECT_GE(contrastRatio(rim, Qt::white), 3.0) << edge.x() << "," << edge.y();
        EXPECT_GE(contrastRatio(rim, QColor(0x20, 0x20, 0x20)), 3.0) << edge.x() << "," << edge.y();
    }
    EXPECT_EQ(shown.pixelColor(150, 100), QColor(Qt::white)) << "the picture itself is untouched";

    // A compositor's shadow marks the edge: the rim stays the faint one of the design.
    PinView shadowed(nullptr, white, true);
    shadowed.resize(300, 200);
    EXPECT_LT(contrastRatio(shadowed.grab().toImage().pixelColor(0, 100), Qt::white), 2.0);
}

// Whether a window asks the window manager for the level of pins (above normal windows).
bool atPinLevel(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    // A widget has no window handle until its native window is made, so a dialog must be shown
    // before it is asked; without a handle the answer is false.
    return handle && handle->flags().testFlag(Qt::WindowStaysOnTopHint);
}

TEST_F(PinControllerTest, TheApplicationsDialogsOpenAbovePins) {
    QMessageBox before(QMessageBox::Information, QStringLiteral("Vistrel"), QStringLiteral("Hi"));
    before.show();
    EXPECT_FALSE(atPinLevel(before)) << "no pin, no change of level";

    PinController::pin(windows, navigator, *app.defaults, image(200, 150));
    EXPECT_TRUE(atPinLevel(before)) << "a dialog already open goes above the pin";

    QFileDialog open(nullptr, QStringLiteral("Open Image in Annotate"));
    // Qt's own dialog is a widget with a window whose flags can be read here; a native one would
    // be drawn by the platform instead.
    open.setOption(QFileDialog::DontUseNativeDialog);
    open.show();
    EXPECT_TRUE(atPinLevel(open));

    QWidget plain;
    plain.show();
    EXPECT_FALSE(atPinLevel(plain)) << "only dialogs change level";
    open.reject();
    before.close();
}

} // namespace
