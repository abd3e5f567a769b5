/*
 * Checks the process-wide count of open windows, which rises with each reported opening, falls
 * with each reported closing and stops at zero.
 */
#include "design/AppActivation.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

TEST(AppActivation, CountsWindowsInAndOutAndRaisesTheNewOne) {
    ASSERT_EQ(AppActivation::count(), 0);
    AppActivation::windowClosed(); // never below zero
    EXPECT_EQ(AppActivation::count(), 0);

    QWidget first, second;
    first.show();
    AppActivation::windowOpened(&first);
    EXPECT_EQ(AppActivation::count(), 1);
    second.show();
    AppActivation::windowOpened(&second);
    EXPECT_EQ(AppActivation::count(), 2);
    // Activation arrives through the event loop, so the test waits for it instead of checking at
    // once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &second; }, 2000));

    first.close();
    AppActivation::windowClosed();
    EXPECT_EQ(AppActivation::count(), 1);
    second.close();
    AppActivation::windowClosed();
    EXPECT_EQ(AppActivation::count(), 0);
    AppActivation::windowClosed();
    EXPECT_EQ(AppActivation::count(), 0);
}
