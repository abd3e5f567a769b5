// The Transcript window has the main menu of every window of ours: File ▸ Close on Ctrl+W.
#include "design/WindowKeeper.h"
#include "intelligence/TranscriptView.h"
#include "intelligence/TranscriptWindowController.h"

#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

TEST(TranscriptWindowTest, CtrlWClosesTheWindow) {
    WindowKeeper keeper;
    TranscriptWindowController* controller =
        TranscriptWindowController::open(keeper, "Hello there, this is a test.", std::nullopt);
    TranscriptView& view = controller->view();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    auto* menu = view.findChild<QMenuBar*>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().value(1)->text(), "File");

    QTest::keyClick(&view, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(keeper.all<TranscriptWindowController>().isEmpty());
}
