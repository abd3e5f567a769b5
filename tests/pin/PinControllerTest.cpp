#include "pin/PinController.h"
#include "core/Defaults.h"
#include "core/Prefs.h"
#include "pin/PinPanel.h"
#include "pin/PinView.h"
#include "shell/AppDelegate.h"
#include "support/TestLogLines.h"

#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {
const bool logOn = TestLogLines::enable();

class PinControllerTest : public ::testing::Test {
protected:
    void SetUp() override { Prefs::registerDefaults(); }
    void TearDown() override {
        for (PinController* pin : QList<PinController*>(PinController::all()))
            pin->close();
        QApplication::processEvents();
    }

    static ScreenImage image(int w, int h, double scale = 1) {
        QImage bitmap(w, h, QImage::Format_ARGB32_Premultiplied);
        bitmap.fill(Qt::darkMagenta);
        return ScreenImage{bitmap, scale};
    }
    static QAction* item(QMenu* menu, const QString& title) {
        for (QAction* a : menu->actions()) {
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
    PinController* pin = PinController::pin(image(2000, 1000, 2));
    ASSERT_EQ(PinController::all(), QList<PinController*>{pin});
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
    QTest::keyClick(pin->view(), Qt::Key_Down, Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_EQ(pin->panel()->pos(), at + QPoint(-1, 10));

    QTest::keyClick(pin->view(), Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_TRUE(PinController::all().isEmpty());
}

TEST_F(PinControllerTest, LockPassesClicksThroughUntilUnlocked) {
    PinController* first = PinController::pin(image(100, 80));
    PinController* second = PinController::pin(image(100, 80));
    EXPECT_FALSE(PinController::anyLocked());
    std::unique_ptr<QMenu> menu(first->menu());
    QAction* lock = item(menu.get(), "Lock (Click Through)");
    ASSERT_NE(lock, nullptr);
    lock->trigger();
    EXPECT_TRUE(first->isLocked());
    EXPECT_TRUE(first->panel()->isClickThrough());
    EXPECT_FALSE(second->panel()->isClickThrough());
    EXPECT_TRUE(PinController::anyLocked());

    PinController::unlockAll();
    EXPECT_FALSE(PinController::anyLocked());
    EXPECT_FALSE(first->panel()->isClickThrough());

    // The pin's own key unlocks it too.
    first->lock();
    QTest::keyClick(first->view(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_FALSE(first->isLocked());
}

TEST_F(PinControllerTest, MenuChecksTheChosenOpacityAndClosesThePin) {
    PinController* pin = PinController::pin(image(100, 80));
    std::unique_ptr<QMenu> menu(pin->menu());
    for (const char* title : {"Copy", "Save As\u2026", "Annotate", "Opacity", "Actual Size",
                              "Lock (Click Through)", "Close"})
        EXPECT_NE(item(menu.get(), QString::fromUtf8(title)), nullptr) << title;
    EXPECT_TRUE(item(menu.get(), "100%")->isChecked());
    item(menu.get(), "50%")->trigger();
    EXPECT_NEAR(pin->panel()->windowOpacity(), 0.5, 0.01);
    menu.reset(pin->menu());
    EXPECT_TRUE(item(menu.get(), "50%")->isChecked());
    EXPECT_FALSE(item(menu.get(), "100%")->isChecked());

    item(menu.get(), "Close")->trigger();
    EXPECT_TRUE(PinController::all().isEmpty());
}

TEST_F(PinControllerTest, ClosingTheWindowByOtherMeansForgetsThePin) {
    PinController* pin = PinController::pin(image(100, 80));
    pin->panel()->close();
    EXPECT_TRUE(PinController::all().isEmpty());
}

TEST_F(PinControllerTest, TheUnlockUrlCommandFreesLockedPinsWithoutATray) {
    PinController* pin = PinController::pin(image(100, 80));
    AppDelegate delegate;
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

} // namespace
