/*
 * Builds each control without showing it, drives it with clicks or plain calls, and reads back
 * sizes, selection and descriptive text. The controls keep their own state, so no test depends on
 * another. Row arrangement is checked through static functions that take plain sizes, and those
 * tests create no widgets.
 */
#include "design/controls/AccentSwitchStyle.h"
#include "design/controls/ChoiceChip.h"
#include "design/controls/FlowLayout.h"
#include "design/controls/KeyCap.h"
#include "design/controls/PillSegmented.h"
#include "design/controls/PrimaryButtonStyle.h"
#include "design/controls/SectionLabel.h"
#include "design/controls/ToggleChip.h"
#include "design/controls/ToolButton.h"

#include <QFontMetricsF>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

TEST(Controls, FixedSizes) {
    EXPECT_EQ(KeyCap("A").sizeHint(), QSize(34, 26));
    EXPECT_GT(KeyCap("Space").sizeHint().width(), 34);
    EXPECT_EQ(KeyCap("Space").sizeHint().height(), 26);
    EXPECT_EQ(ToolButton("scissors", "Cut").sizeHint(), QSize(30, 28));
    EXPECT_EQ(ToggleChip(true, "eye", "eye.slash", "Show").sizeHint(), QSize(36, 34));

    // The label is measured with the button's own font, so the expected width holds for whichever
    // font is installed. The sum is rounded up: an advance of 31.2 gives 62, not 61.
    PrimaryButtonStyle button("Save", 30);
    const qreal label = QFontMetricsF(button.font()).horizontalAdvance("Save");
    EXPECT_EQ(button.sizeHint().width(), int(std::ceil(label + 30)));
    EXPECT_EQ(button.sizeHint().height(), 30);
    EXPECT_EQ(SectionLabel("Capture").displayedText(), "CAPTURE");
}

TEST(Controls, ToggleChipLooksOffWhileDisabled) {
    ToggleChip chip(true, "eye", "eye.slash", "Show");
    EXPECT_EQ(chip.displayedSymbol(), "eye");
    EXPECT_EQ(chip.symbolColor(), QColor(Qt::white));
    // Disabling changes the look but not the stored state: the slashed symbol appears while the
    // accessibility value stays "On".
    chip.setEnabled(false);
    EXPECT_EQ(chip.displayedSymbol(), "eye.slash");
    EXPECT_NEAR(chip.symbolColor().alphaF(), 0.5, 0.01);
    EXPECT_EQ(chip.accessibilityValue(), "On");
    chip.setEnabled(true);
    chip.click();
    EXPECT_EQ(chip.accessibilityValue(), "Off");
    EXPECT_EQ(chip.accessibleDescription(), "Off");
}

TEST(Controls, ChoiceChipIsNarrowerWhenOff) {
    ChoiceChip chip("Email", false);
    const int off = chip.sizeHint().width();
    chip.click();
    EXPECT_TRUE(chip.isChecked());
    EXPECT_GT(chip.sizeHint().width(), off);
    EXPECT_EQ(chip.sizeHint().height(), 28);
}

TEST(Controls, PillSegmentedSelection) {
    // Starting value 7 belongs to no segment, so nothing is highlighted at first. Two segments
    // share the value 2, which separates selection by value from selection by index.
    PillSegmented control({{1, "One"}, {2, "Two"}, {2, "Deux"}}, 7, 30);
    control.resize(300, 30);
    EXPECT_EQ(control.segmentHeight(), 24);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(control.isSelected(i));

    QSignalSpy spy(&control, &PillSegmented::selectionChanged);
    QTest::mouseClick(&control, Qt::LeftButton, {}, control.segmentRect(1).center().toPoint());
    EXPECT_EQ(control.selection(), 2);
    EXPECT_TRUE(control.isSelected(1));
    EXPECT_TRUE(control.isSelected(2)); // same value, highlighted together
    EXPECT_FALSE(control.isSelected(0));
    // Clicking the segment that is already selected still emits the signal, hence two emissions
    // for one change of value.
    QTest::mouseClick(&control, Qt::LeftButton, {}, control.segmentRect(1).center().toPoint());
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(control.selection(), 2);
}

TEST(Controls, SwitchFlipsOnlyFromItsTrack) {
    AccentSwitchStyle toggle("Play sounds", false);
    // The widget is never shown, so it needs its size set before the track's rectangle is used as
    // a click target.
    toggle.resize(toggle.sizeHint());
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(2, toggle.height() / 2));
    EXPECT_FALSE(toggle.isChecked());
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, toggle.trackRect().center().toPoint());
    EXPECT_TRUE(toggle.isChecked());
}

TEST(FlowLayoutArrange, Rows) {
    using Sizes = std::vector<QSizeF>;
    // Each case lists the item indices expected in each row, with a gap of 8. In the first, 40 + 8
    // + 40 = 88 fits in 100, but a third item would need 136 and starts a new row.
    const struct {
        const char* name;
        qreal width;
        Sizes sizes;
        std::vector<std::vector<int>> rows;
    } cases[] = {
        {"three of 40 in 100", 100, {{40, 10}, {40, 10}, {40, 10}}, {{0, 1}, {2}}},
        {"too wide alone", 100, {{120, 10}, {20, 10}}, {{0}, {1}}},
        {"wide first item kept", 10, {{50, 10}}, {{0}}},
        {"nothing", 100, {}, {}},
        {"no width: one row",
         std::numeric_limits<qreal>::infinity(),
         {{500, 10}, {500, 10}},
         {{0, 1}}},
    };
    for (const auto& c : cases) {
        const auto rows = FlowLayout::arrange(c.width, c.sizes, 8);
        // Must stop the test on a mismatch, because the loop below indexes the expected rows by
        // the actual row count.
        ASSERT_EQ(rows.size(), c.rows.size()) << c.name;
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i].indices, c.rows[i]) << c.name;
    }
    // The gap counts between items, not after the last one.
    EXPECT_EQ(FlowLayout::arrange(100, {{40, 10}, {40, 10}, {40, 10}}, 8)[0].width, 88);
}

TEST(FlowLayoutArrange, SizesAndPlacement) {
    EXPECT_EQ(FlowLayout::sizeThatFits(100.0, {}, 8), QSizeF(100, 0));
    EXPECT_EQ(FlowLayout::sizeThatFits(std::nullopt, {}, 8), QSizeF(0, 0));
    EXPECT_EQ(FlowLayout::sizeThatFits(std::nullopt, {{40, 10}, {30, 20}}, 8), QSizeF(78, 20));
    // On one line the items need 78, so they wrap: 10 + 8 + 20 = 38 high. The width returned is
    // the 50 offered, not the widest row's 40.
    EXPECT_EQ(FlowLayout::sizeThatFits(50.0, {{40, 10}, {30, 20}}, 8), QSizeF(50, 38));
    // The second item starts at 5 + 20 + 8 = 33. The first is 10 shorter than the row, so it moves
    // down by half of that, from 5 to 10.
    const auto pos = FlowLayout::place(QRectF(5, 5, 200, 100), {{20, 20}, {30, 30}}, 8);
    EXPECT_EQ(pos[0], QPointF(5, 10)); // centred in a 30-point row
    EXPECT_EQ(pos[1], QPointF(33, 5));
}
