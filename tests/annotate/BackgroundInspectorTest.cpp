/*
 * Works the background panel through its own controls and checks what reaches the document. A
 * click or slider move goes from the control through the inspector into the document's background
 * style and its undo history, and the labels and selections are then read back from the panel.
 * Time matters, because edits that follow each other closely merge into one undo step. The tests
 * therefore move a clock by hand and step it on by 5000 where two edits have to stay apart. Saved
 * defaults live in memory, either the fixture's own or a store that several fixtures share.
 */
#include "annotate/window/BackgroundInspector.h"

#include "annotate/document/AnnotateDocument.h"
#include "background/AlignmentGrid.h"
#include "background/BackgroundSwatch.h"
#include "background/LabeledSlider.h"
#include "design/HUD.h"
#include "design/controls/AccentSwitchStyle.h"
#include "design/controls/PillSegmented.h"
#include "support/TestDocumentServices.h"

#include <QSlider>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

using Fill = BackgroundStyle::Fill;

// A document on a small picture with a clock the test moves by hand, on defaults of its own
// or on those the test hands in.
struct Fixture {
    // Members are built in this order and destroyed in reverse. The document is given the defaults
    // and pictures held in services, and the inspector is given the document, so neither may move
    // above what it uses.
    TestDocumentServices services;
    // In milliseconds.
    qint64 now = 100000;
    AnnotateDocument doc;
    BackgroundInspector inspector;

    explicit Fixture(std::optional<BackgroundStyle> background = std::nullopt)
        : Fixture(nullptr, background) {}
    Fixture(Defaults* defaults, std::optional<BackgroundStyle> background)
        : doc(picture(), defaults ? *defaults : *services.defaults, services.pictures)
        , inspector(doc) {
        // Set before the first edit, so that the background below is already timed by the test's
        // clock.
        doc.setClock([this] { return now; });
        if (background) {
            doc.setBackground(background);
            // Moves past the merging time, so the first edit of a test doesn't join the step that
            // set the background.
            now += 5000;
        }
        inspector.show();
    }
    static ScreenImage picture() {
        QImage image(80, 60, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::gray);
        return ScreenImage{image, 1};
    }
    int undoSteps() const { return doc.history().undoCount(); }
};

// Sets several unrelated fields, so comparing whole styles shows whether an undo brought all of
// them back.
BackgroundStyle edited() {
    BackgroundStyle style;
    style.fill = Fill::preset(5);
    style.padding = 100;
    style.shadow = 0.2;
    style.alignment = {0, 2};
    return style;
}

} // namespace

TEST(BackgroundInspector, SwitchingOffAndOnGivesBackExactlyTheSavedDefault) {
    BackgroundStyle saved;
    saved.fill = Fill::color("#123456");
    saved.padding = 33.5;
    saved.aspect = BackgroundStyle::Aspect::nineSixteen;
    const std::unique_ptr<Defaults> defaults = Defaults::inMemory();
    ASSERT_TRUE(BackgroundStyle::setSavedDefault(saved, *defaults));

    Fixture f(defaults.get(), edited());
    EXPECT_TRUE(f.inspector.backgroundSwitch()->isChecked());
    EXPECT_DOUBLE_EQ(f.inspector.sectionsOpacity(), 1.0);

    f.inspector.backgroundSwitch()->click();
    EXPECT_FALSE(f.doc.background());
    // Off: the saved default's values, dimmed and not responding.
    EXPECT_FALSE(f.inspector.sections()->isEnabled());
    EXPECT_DOUBLE_EQ(f.inspector.sectionsOpacity(), 0.4);
    // The stored padding is 33.5; the label drops the fraction.
    EXPECT_EQ(f.inspector.paddingSlider()->valueText(), "33");
    EXPECT_EQ(f.inspector.aspectPicker()->selection().toString(), "nineSixteen");

    // Keeps switching off and switching on as two undo steps. The two undo() calls below depend on
    // it.
    f.now += 5000;
    f.inspector.backgroundSwitch()->click();
    ASSERT_TRUE(f.doc.background());
    // Switching on takes the saved default, not the style the document had before it was switched
    // off.
    EXPECT_EQ(*f.doc.background(), saved);
    EXPECT_TRUE(f.inspector.sections()->isEnabled());
    // The edited style lives on only in the undo history.
    f.doc.undo();
    EXPECT_FALSE(f.doc.background());
    f.doc.undo();
    EXPECT_EQ(f.doc.background(), edited());
}

TEST(BackgroundInspector, ATwoSecondSliderDragIsOneUndoStep) {
    Fixture f(edited());
    const int before = f.undoSteps();
    QSlider* slider = f.inspector.paddingSlider()->slider();
    // 21 moves, 0.1 s apart, over two seconds.
    for (int i = 0; i <= 20; ++i) {
        // At i = 20 the slider is at half its range, which is the padding of 120 checked below.
        slider->setValue(slider->maximum() * i / 40);
        // Each move comes 100 ms after the one before, though the first and last are two seconds
        // apart. All of them must still end up in one step.
        f.now += 100;
    }
    EXPECT_EQ(f.undoSteps(), before + 1);
    EXPECT_DOUBLE_EQ(f.doc.background()->padding, 120);
    EXPECT_EQ(f.inspector.paddingSlider()->valueText(), "120");
    // One undo goes back past all the moves, to the padding of 100.
    f.doc.undo();
    EXPECT_EQ(f.doc.background(), edited());
}

TEST(BackgroundInspector, ValueTextsTruncateTowardZero) {
    // Fractions are cut off, not rounded: 63.9 gives 63 and 0.599 gives 59%. Cutting goes towards
    // zero, so -2.7 gives -2 where rounding down would give -3.
    const struct {
        double value;
        bool percent;
        const char* text;
    } cases[] = {
        {63.9, false, "63"}, {0.599, true, "59%"}, {1, true, "100%"}, {0, true, "0%"},
        {300, false, "300"}, {-2.7, false, "-2"},  {12, false, "12"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LabeledSlider::text(c.value, c.percent), c.text) << c.value;

    BackgroundStyle style;
    style.padding = 63.9;
    style.shadow = 0.599;
    style.inset = 300; // outside the slider's range: shown as it is
    Fixture f(style);
    EXPECT_EQ(f.inspector.paddingSlider()->valueText(), "63");
    EXPECT_EQ(f.inspector.shadowSlider()->valueText(), "59%");
    // The label has to come from the style's value, as the slider can't stand at 300.
    EXPECT_EQ(f.inspector.insetSlider()->valueText(), "300");
    // Showing a value writes nothing back.
    EXPECT_EQ(f.doc.background(), style);
}

TEST(BackgroundInspector, TheAlignmentCellSetsItsColumnAndRow) {
    Fixture f(BackgroundStyle{});
    // Cells are addressed by column, then row. The two corners used here are not symmetric, so
    // swapping column and row would show in their names.
    AlignmentCell* topRight = f.inspector.alignmentGrid()->cell(2, 0);
    ASSERT_TRUE(topRight);
    EXPECT_EQ(topRight->accessibleName(), "Align top right");
    EXPECT_EQ(f.inspector.alignmentGrid()->cell(1, 1)->accessibleName(), "Align middle center");
    EXPECT_EQ(f.inspector.alignmentGrid()->cell(0, 2)->accessibleName(), "Align bottom left");
    EXPECT_TRUE(f.inspector.alignmentGrid()->cell(1, 1)->isCurrent());

    topRight->click();
    EXPECT_EQ(f.doc.background()->alignment, (BackgroundStyle::Alignment{2, 0}));
    EXPECT_TRUE(topRight->isCurrent());
    EXPECT_FALSE(f.inspector.alignmentGrid()->cell(1, 1)->isCurrent());
}

TEST(BackgroundInspector, SwatchesMarkTheCurrentFillOnly) {
    BackgroundStyle style;
    style.fill = Fill::preset(23); // draws "Neon" but is no swatch's index
    Fixture f(style);
    // Selection compares the fill's index and not its look, so a preset drawn the same as a swatch
    // still leaves that swatch unmarked.
    for (BackgroundSwatch* swatch : f.inspector.presetSwatches())
        EXPECT_FALSE(swatch->isSelected());
    EXPECT_EQ(f.inspector.presetSwatches()[19]->toolTip(), "Neon");

    f.inspector.presetSwatches()[4]->click();
    EXPECT_EQ(f.doc.background()->fill, Fill::preset(4));
    EXPECT_TRUE(f.inspector.presetSwatches()[4]->isSelected());
    // The selected swatch again: the style is unchanged, so no undo step.
    f.now += 5000;
    const int steps = f.undoSteps();
    f.inspector.presetSwatches()[4]->click();
    EXPECT_EQ(f.undoSteps(), steps);

    f.inspector.transparentSwatch()->click();
    EXPECT_TRUE(f.inspector.transparentSwatch()->isSelected());
    // The space in the file name has to arrive in the style as it is, not encoded.
    f.inspector.chooseImage("/home/someone/pictures/sea view.png");
    EXPECT_EQ(f.doc.background()->fill, Fill::image("/home/someone/pictures/sea view.png"));
    EXPECT_TRUE(f.inspector.imageSwatch()->isSelected());
}

TEST(BackgroundInspector, ColourWellShowsWhiteForTextThatDoesNotParse) {
    BackgroundStyle style;
    style.fill = Fill::color("blue-ish");
    Fixture f(style);
    // Grabs the widget anew on each call and reads one pixel, so it tests what is painted and not
    // a stored value.
    const auto wellColor = [&] {
        return f.inspector.colorWell()->grab().toImage().pixelColor(20, 16);
    };
    EXPECT_EQ(wellColor(), QColor(Qt::white));
    f.inspector.pickColor(QColor(255, 255, 255));
    EXPECT_EQ(f.doc.background()->fill, Fill::color("#FFFFFF"));
    // 18, 52 and 86 are 12, 34 and 56 in hexadecimal.
    f.inspector.pickColor(QColor(18, 52, 86));
    EXPECT_EQ(f.doc.background()->fill, Fill::color("#123456"));
    EXPECT_EQ(wellColor(), QColor(18, 52, 86));
}

TEST(BackgroundInspector, AnAspectWithoutAChoiceMatchesNoneUntilOneIsPicked) {
    BackgroundStyle style;
    style.aspect = BackgroundStyle::Aspect::fourThree;
    Fixture f(style);
    PillSegmented* picker = f.inspector.aspectPicker();
    // The 4:3 aspect has no segment in the picker, so none may look chosen. Falling back to the
    // first one would claim an aspect the document doesn't have.
    for (int i = 0; i < picker->options().size(); ++i)
        EXPECT_FALSE(picker->isSelected(i));
    QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(0).center().toPoint());
    EXPECT_EQ(f.doc.background()->aspect, BackgroundStyle::Aspect::auto_);
    EXPECT_TRUE(picker->isSelected(0));
}

TEST(BackgroundInspector, AutoBalanceSwitchWritesTheStyle) {
    Fixture f(BackgroundStyle{});
    f.inspector.autoBalanceSwitch()->click();
    EXPECT_TRUE(f.doc.background()->autoBalance);
}

TEST(BackgroundInspector, SavedAsDefaultIsShownOnlyWhenTheDefaultWasStored) {
    const std::unique_ptr<Defaults> defaults = Defaults::inMemory();
    BackgroundStyle unstorable;
    // NaN stands for a style that can't be stored, so saving has to fail without showing the panel
    // that confirms it.
    unstorable.padding = std::numeric_limits<double>::quiet_NaN();
    {
        // The scope closes this inspector before another is opened on the same defaults.
        Fixture f(defaults.get(), unstorable);
        f.inspector.saveButton()->click();
        EXPECT_EQ(HUD::currentPanel(), nullptr);
        // NaN is unequal to itself, so comparing two reads of the padding fails exactly when NaN
        // was stored.
        EXPECT_EQ(BackgroundStyle::savedDefault(*defaults).padding,
                  BackgroundStyle::savedDefault(*defaults).padding); // still a number
    }
    BackgroundStyle style = edited();
    Fixture f(defaults.get(), style);
    f.inspector.saveButton()->click();
    EXPECT_NE(HUD::currentPanel(), nullptr);
    EXPECT_EQ(BackgroundStyle::savedDefault(*defaults), style);

    // The next panel on a document without a background shows it.
    Fixture fresh(defaults.get(), std::nullopt);
    EXPECT_EQ(fresh.inspector.currentStyle(), style);
    EXPECT_EQ(fresh.inspector.paddingSlider()->valueText(), "100");
}
