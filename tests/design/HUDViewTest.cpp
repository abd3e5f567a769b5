/*
 * Checks the message card on its own, then the static HUD that puts such messages on screen. The
 * HUD keeps one current panel for the whole process, so the last test waits until it is gone and
 * leaves nothing behind for other tests.
 */
#include "design/HUDView.h"
#include "design/DS.h"
#include "design/HUD.h"

#include <QTest>
#include <gtest/gtest.h>

TEST(HUDView, ToneComesFromTheSymbol) {
    // The last case shows that letter case matters: a capital C no longer counts as a checkmark
    // and gets the accent.
    const struct {
        const char* symbol;
        QColor tone;
    } cases[] = {
        {"exclamationmark.triangle.fill", DS::warning},
        {"xmark.circle.fill", DS::warning},
        {"checkmark.seal", DS::success},
        {"record.circle", DS::record},
        {"waveform", DS::accent},
        {"Checkmark", DS::accent},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HUDView::tone(c.symbol), c.tone) << c.symbol;
}

TEST(HUDView, DetailLines) {
    HUDView none("Saved", "", "checkmark.circle.fill", true);
    EXPECT_FALSE(none.showsDetail());
    HUDView oneLine("Saved", "x", "checkmark.circle.fill", true);
    EXPECT_GT(oneLine.sizeHint().height(), none.sizeHint().height());

    HUDView longDetail("Capture failed", "line one\nline two\nline three", "xmark", true);
    // One line break means two lines: the third is dropped.
    EXPECT_EQ(longDetail.displayedDetail().count('\n'), 1);
    EXPECT_LE(longDetail.cardRect().width(), 420);
    EXPECT_EQ(longDetail.margin(), 24);
}

TEST(HUD, NewMessageReplacesTheShowingOneAtOnce) {
    // Five seconds keep this message up long enough that only the second one can have removed it.
    HUD::show("First", "", "checkmark.circle.fill", 5);
    QWidget* first = HUD::currentPanel();
    ASSERT_NE(first, nullptr);
    HUD::show("Second", "", "checkmark.circle.fill", 0.05);
    QWidget* second = HUD::currentPanel();
    EXPECT_NE(first, second);
    // Reads the replaced panel through its old pointer, so show() must hide it without deleting it
    // on the spot.
    EXPECT_FALSE(first->isVisible());
    // Gone after its duration plus the 0.25 s fade.
    EXPECT_TRUE(QTest::qWaitFor([] { return HUD::currentPanel() == nullptr; }, 2000));
}
