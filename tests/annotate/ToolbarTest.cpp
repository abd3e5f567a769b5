// The editor's toolbar on a real window: tools, crop controls, the style popover's sections
// and rings, and the "More" menu's raster edits with undo.
#include "EditorFixture.h"

#include "annotate/document/RecentColors.h"
#include "annotate/window/AnnotateToolbar.h"
#include "annotate/window/AnnotateToolbarColorDot.h"
#include "annotate/window/AnnotateToolbarMoreMenu.h"
#include "annotate/window/AnnotateToolbarStyleButton.h"
#include "annotate/window/AnnotateToolbarStylePopover.h"
#include "annotate/window/BackgroundInspector.h"
#include "design/controls/ToolButton.h"

#include <QComboBox>

namespace {

// Opens a fresh editor on a white 300 by 200 image at scale 1 for each test, and gives short
// access to its toolbar and document.
class ToolbarTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        c = AnnotateWindowController::open(editor(), ScreenImage{whiteImage(300, 200), 1});
    }
    AnnotateToolbar& toolbar() { return c->window().toolbar(); }
    AnnotateDocument& doc() { return c->doc(); }

    // Assigned in SetUp() before a test body runs; this class does not delete it.
    AnnotateWindowController* c = nullptr;
};

TEST_F(ToolbarTest, ToolButtonsNameTheirKeysAndChooseTheirTool) {
    // The list is in toolbar order, read group by group, so moving a button or changing its key
    // means changing this list too.
    const QStringList expected = {
        "Select (V)",   "Crop (C)",        "Arrow (A)",     "Line (L)",
        "Pencil (P)",   "Highlighter (H)", "Rectangle (R)", "Filled Rectangle (F)",
        "Ellipse (O)",  "Text (T)",        "Counter (N)",   "Blur (B)",
        "Pixelate (X)", "Spotlight (S)",
    };
    QStringList tips;
    for (const auto& group : AnnotateToolbar::groups())
        for (AnnotationTool tool : group)
            tips << toolbar().toolButton(tool)->toolTip();
    EXPECT_EQ(tips, expected);
    // Image marks have no button, so callers of toolButton() must expect null for that tool.
    EXPECT_EQ(toolbar().toolButton(AnnotationTool::image), nullptr);

    toolbar().toolButton(AnnotationTool::ellipse)->click();
    EXPECT_EQ(doc().tool(), AnnotationTool::ellipse);
    EXPECT_TRUE(toolbar().toolButton(AnnotationTool::ellipse)->isActive());
    EXPECT_FALSE(toolbar().toolButton(AnnotationTool::arrow)->isActive());
    // Focus has to end on the canvas, not stay on the clicked button.
    EXPECT_EQ(c->window().focusWidget(), &c->canvas());
}

TEST_F(ToolbarTest, CropControlsOnlyWhileCropping) {
    // isHidden() looks at the widget's own state, whereas isVisible() would also depend on its
    // parents being shown.
    EXPECT_TRUE(toolbar().cropControls()->isHidden());
    toolbar().toolButton(AnnotationTool::crop)->click();
    EXPECT_FALSE(toolbar().cropControls()->isHidden());
    QComboBox* aspect = toolbar().aspectPicker();
    QStringList titles;
    for (int i = 0; i < aspect->count(); ++i)
        titles << aspect->itemText(i);
    EXPECT_EQ(titles, QStringList({"Free", "1:1", "4:3", "3:2", "16:9", "9:16"}));
    aspect->setCurrentIndex(1);
    // QComboBox sends activated for a user's choice, not for setCurrentIndex(), so the signal is
    // emitted by hand. Index 1 is "1:1", hence the aspect of 1.0.
    Q_EMIT aspect->activated(1);
    EXPECT_EQ(doc().cropAspect(), 1.0);
    toolbar().toolButton(AnnotationTool::arrow)->click();
    EXPECT_TRUE(toolbar().cropControls()->isHidden());
}

TEST_F(ToolbarTest, StrokeIndicatorLightsByLineWidth) {
    const struct {
        double width;
        int lit;
    } cases[] = {{2, 0}, {2.99, 0}, {3, 1}, {4, 1}, {5.99, 1}, {6, 2}, {7, 2}, {11, 2}};
    for (const auto& row : cases)
        EXPECT_EQ(AnnotateToolbarStyleButton::litCapsule(row.width), row.lit) << row.width;
}

TEST_F(ToolbarTest, PopoverSectionsFollowToolAndSelection) {
    AnnotateToolbarStylePopover* popover = toolbar().stylePopover();
    doc().setTool(AnnotationTool::rectangle);
    // The popover stays open from here on, so the later checks also show that its sections follow
    // changes to the document without reopening.
    toolbar().toggleStyle();
    EXPECT_TRUE(toolbar().isStyleShown());
    EXPECT_FALSE(popover->showsArrowSection());
    EXPECT_FALSE(popover->showsTextSection());

    // The text tool with a selected arrow shows both sections.
    Annotation arrow;
    arrow.tool = AnnotationTool::arrow;
    arrow.start = {10, 10};
    arrow.end = {100, 50};
    arrow.color = Qt::red;
    arrow.lineWidth = 4;
    doc().add(arrow);
    doc().setTool(AnnotationTool::text);
    // The arrow section now comes from the selected mark and the text section from the current
    // tool; neither hides the other.
    doc().select(doc().annotations().first());
    EXPECT_TRUE(popover->showsArrowSection());
    EXPECT_TRUE(popover->showsTextSection());
    EXPECT_EQ(popover->fontSizePicker()->count(), 6);
    EXPECT_EQ(popover->fontSizePicker()->itemText(0), "14 pt");

    // Hiding the popover directly, without toggleStyle(), must also be reflected in the toolbar's
    // answer.
    popover->hide();
    EXPECT_FALSE(toolbar().isStyleShown());
}

TEST_F(ToolbarTest, DotsRingTheDocumentColourAndRecentColoursShowSix) {
    // Eight colours with red from 0 to 70 are added and the newest comes first, so the six dots
    // start at red 70 and the two oldest do not appear.
    for (int i = 0; i < 8; ++i)
        RecentColors::add(QColor(10 * i, 20, 30), defaults());
    // The ring ignores alpha: at 128 this colour still matches the first palette dot.
    doc().setColor(QColor(255, 90, 79, 128)); // the first palette colour, other alpha
    toolbar().toggleStyle();
    AnnotateToolbarStylePopover* popover = toolbar().stylePopover();
    ASSERT_EQ(popover->paletteDots().size(), 12);
    EXPECT_TRUE(popover->paletteDots().first()->isRinged());
    EXPECT_FALSE(popover->paletteDots().last()->isRinged());
    ASSERT_EQ(popover->recentDots().size(), 6);
    EXPECT_EQ(popover->recentDots().first()->color(), QColor(70, 20, 30));

    // A palette dot does not touch the recent colours; a custom colour goes first.
    popover->paletteDots()[6]->click();
    EXPECT_EQ(RecentColors::all(defaults()).first(), QColor(70, 20, 30));
    EXPECT_TRUE(popover->paletteDots()[6]->isRinged());
    popover->chooseCustomColor(QColor(1, 2, 3));
    EXPECT_EQ(doc().color(), QColor(1, 2, 3));
    EXPECT_EQ(RecentColors::all(defaults()).first(), QColor(1, 2, 3));
}

TEST_F(ToolbarTest, RotateThenUndoRestoresSizeAndMarks) {
    drawFilledRect(c, {20, 20}, {80, 60});
    ASSERT_EQ(doc().annotations().size(), 1);
    AnnotateToolbarMoreMenu* more = toolbar().moreMenu();
    // Rotating swaps the image's sides and leaves no separate marks. One undo has to bring back
    // both the old size and the mark.
    more->item("Rotate Left")->trigger();
    EXPECT_EQ(doc().base().image.size(), QSize(200, 300));
    EXPECT_TRUE(doc().annotations().isEmpty());

    // The menu's items are refreshed before their enabled state is checked, here and again before
    // the check of Redo.
    more->refresh();
    ASSERT_TRUE(more->item("Undo")->isEnabled());
    more->item("Undo")->trigger();
    EXPECT_EQ(doc().base().image.size(), QSize(300, 200));
    ASSERT_EQ(doc().annotations().size(), 1);
    EXPECT_EQ(doc().annotations().first().tool, AnnotationTool::filledRectangle);

    // The percentage applies to the current size, so 300 by 200 becomes 600 by 400.
    more->item("200%")->trigger();
    EXPECT_EQ(doc().base().image.size(), QSize(600, 400));
    more->refresh();
    more->item("Undo")->trigger();
    more->refresh();
    EXPECT_TRUE(more->item("Redo")->isEnabled());
}

TEST_F(ToolbarTest, IntelligenceItemsAreGreyedWithoutTheModel) {
    AnnotateToolbarMoreMenu* more = toolbar().moreMenu();
    more->refresh();
    for (const char* text :
         {"Describe for Alt Text", "Ask About Screenshot\u2026", "Translate Text"}) {
        // Stops the test if an item is absent, since the next line dereferences it.
        ASSERT_NE(more->item(QString::fromUtf8(text)), nullptr) << text;
        EXPECT_FALSE(more->item(QString::fromUtf8(text))->isEnabled()) << text;
    }
    // These items stay enabled on a freshly opened, unedited image, so the greying is limited to
    // the three above.
    for (const char* text : {"Copy Text (OCR)", "Pin to Screen", "Rotate Right", "Flip Horizontal",
                             "Flip Vertical", "Save as Project\u2026"})
        EXPECT_TRUE(more->item(QString::fromUtf8(text))->isEnabled()) << text;
}

TEST_F(ToolbarTest, BackgroundToggleAddsTheSavedDefaultOnceAsOneStep) {
    EXPECT_FALSE(doc().background().has_value());
    toolbar().toggleBackground();
    EXPECT_TRUE(doc().showBackgroundPanel());
    EXPECT_TRUE(doc().background().has_value());
    EXPECT_TRUE(c->window().sidePanel()->isVisible());
    // The second toggle closes the panel but keeps the background.
    toolbar().toggleBackground();
    EXPECT_FALSE(doc().showBackgroundPanel());
    EXPECT_TRUE(doc().background().has_value());
    // One undo is enough to remove the background, although the panel was toggled twice: closing
    // it recorded no step of its own.
    doc().undo();
    EXPECT_FALSE(doc().background().has_value());
}

} // namespace
