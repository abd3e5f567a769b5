/*
 * Plays whole pointer gestures on a real canvas and checks what is left in the document: marks,
 * selection, crop and undo steps. A gesture starts from the document's current tool, may show a
 * draft or a crop rectangle in the canvas state, and reaches the history as one step or not at
 * all, which is why the tests keep counting steps. One test watches paint events instead, to see
 * how much of the view a drag repaints. The last test calls the pointer's geometry functions
 * directly, without a window.
 */
#include "CanvasFixture.h"

#include "annotate/canvas/AnnotateCanvasPointer.h"
#include "annotate/document/AnnotationGeometry.h"

#include <QFuture>
#include <QPaintEvent>
#include <QRegion>
#include <cmath>

namespace {

using Pointer = AnnotateCanvasPointer;

// Records the region of every paint of a widget.
class PaintSpy : public QObject {
public:
    explicit PaintSpy(QWidget* w) { w->installEventFilter(this); }
    QList<QRegion> regions;

protected:
    // Returning false lets the event through, so the widget still paints while being watched.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            regions.append(static_cast<QPaintEvent*>(e)->region());
        return false;
    }
};

bool near(QPointF a, QPointF b) {
    return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6;
}

} // namespace

using CanvasPointerTest = CanvasFixture;

TEST_F(CanvasPointerTest, ShiftDragWithTheRectangleToolMakesASquare) {
    doc->setTool(AnnotationTool::rectangle);
    // The drag is 100 × 50. With Shift the longer side counts for both, so the corner ends at
    // (110, 110).
    dragFrom({10, 10}, {110, 60}, Qt::ShiftModifier);
    ASSERT_EQ(doc->annotations().size(), 1);
    const Annotation& a = doc->annotations().first();
    EXPECT_EQ(a.tool, AnnotationTool::rectangle);
    EXPECT_EQ(AnnotationGeometry::rect(a), QRectF(QPointF(10, 10), QPointF(110, 110)));
    EXPECT_EQ(doc->selectedID(), a.id);
    EXPECT_EQ(doc->history().undoCount(), 1);
    EXPECT_FALSE(canvas->state().draft);
}

TEST_F(CanvasPointerTest, GesturesTooSmallToKeepLeaveNoMarkAndNoUndoStep) {
    struct Case {
        AnnotationTool tool;
        QPointF from, to;
    };
    // A line has to be longer than 4 points; exactly 4 is still too short. A box needs both sides,
    // so 3 × 100 and 100 × 2 are dropped despite their long side.
    const Case cases[] = {
        {AnnotationTool::arrow, {50, 50}, {53, 50}},     // 3 points long
        {AnnotationTool::line, {50, 50}, {54, 50}},      // exactly 4 points
        {AnnotationTool::pencil, {50, 50}, {50, 50}},    // a click: one point
        {AnnotationTool::ellipse, {50, 50}, {53, 150}},  // 3 wide
        {AnnotationTool::spotlight, {50, 50}, {150, 52}} // 2 high
    };
    // The cases share one document, so a mark or undo step left by one would also show in those
    // after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(toString(c.tool).toStdString());
        doc->setTool(c.tool);
        dragFrom(c.from, c.to);
        EXPECT_TRUE(doc->annotations().isEmpty());
        EXPECT_FALSE(doc->canUndo());
        EXPECT_FALSE(canvas->state().draft);
    }
}

TEST_F(CanvasPointerTest, ATooSmallGestureActsAsAClickThatSelects) {
    doc->add(mark(AnnotationTool::rectangle, {40, 40}, {140, 140}));
    // A newly added mark is selected, so this is cleared first; otherwise the selection checked
    // below would prove nothing.
    doc->select(std::nullopt);
    const int steps = doc->history().undoCount();
    doc->setTool(AnnotationTool::arrow);
    // (90, 90) is the middle of an outlined rectangle, so its inside counts as a hit too.
    dragFrom({90, 90}, {91, 91});
    EXPECT_EQ(doc->annotations().size(), 1);
    EXPECT_EQ(doc->selectedID(), doc->annotations().first().id);
    EXPECT_EQ(doc->history().undoCount(), steps);

    dragFrom({300, 250}, {301, 250}); // empty space clears the selection
    EXPECT_FALSE(doc->selectedID());
}

TEST_F(CanvasPointerTest, AnEmptyTextEntryLeavesNoMarkAndNoUndoStep) {
    doc->setTool(AnnotationTool::text);
    press({60, 60});
    release({60, 60});
    ASSERT_TRUE(canvas->textField());
    // The mark is in the document as soon as the field opens, before anything is typed. That is
    // why giving up has to remove it again.
    EXPECT_EQ(doc->annotations().size(), 1);
    // Spaces alone count as empty.
    QTest::keyClicks(canvas->textField(), "   ");
    key(Qt::Key_Return);
    EXPECT_FALSE(canvas->textField());
    EXPECT_TRUE(doc->annotations().isEmpty());
    EXPECT_FALSE(doc->canUndo());
    // The focus goes back to the canvas, so later keys reach it and not a field that is gone.
    EXPECT_EQ(QApplication::focusWidget(), canvas.get());
}

TEST_F(CanvasPointerTest, TextToolPlacesEditsAndCommits) {
    doc->setTool(AnnotationTool::text);
    press({60, 60});
    release({60, 60});
    ASSERT_TRUE(canvas->textField());
    EXPECT_EQ(canvas->textField()->geometry().topLeft(), at({60, 60}));
    EXPECT_GE(canvas->textField()->width(), 120);
    QTest::keyClicks(canvas->textField(), "Hello");
    // A press elsewhere while editing only commits.
    press({200, 200});
    release({200, 200});
    EXPECT_FALSE(canvas->textField());
    ASSERT_EQ(doc->annotations().size(), 1);
    EXPECT_EQ(doc->annotations().first().text, "Hello");
    // Placing the text and typing into it make up one step together.
    EXPECT_EQ(doc->history().undoCount(), 1);

    // A second press places a new text; a press on an existing text edits it.
    press({200, 200});
    release({200, 200});
    ASSERT_TRUE(canvas->textField());
    EXPECT_EQ(doc->annotations().size(), 2);
    // This press does two things: it ends the empty text at (200, 200), which disappears, and then
    // opens the text under the pointer. The count falls from 2 to 1 for that reason.
    press({65, 65});
    release({65, 65});
    EXPECT_EQ(doc->annotations().size(), 1); // the empty new one went away
    ASSERT_TRUE(canvas->textField());
    EXPECT_EQ(canvas->textField()->text(), "Hello");
    EXPECT_EQ(canvas->state().editingTextID, doc->annotations().first().id);
}

TEST_F(CanvasPointerTest, CropDragThenReturnCropsAndReturnsToSelect) {
    doc->setTool(AnnotationTool::crop);
    dragFrom({10, 10}, {60, 60});
    ASSERT_TRUE(canvas->state().cropRect);
    // (10, 10) is 10 from the edges, beyond the snapping reach of 8, so the rectangle stays as
    // drawn. Until Return is pressed it is only pending.
    EXPECT_EQ(*canvas->state().cropRect, QRectF(10, 10, 50, 50));
    key(Qt::Key_Return);
    EXPECT_EQ(doc->base().image.size(), QSize(50, 50));
    EXPECT_EQ(doc->tool(), AnnotationTool::select);
    EXPECT_FALSE(canvas->state().cropRect);
}

TEST_F(CanvasPointerTest, ATinyCropDragGivesNoCrop) {
    doc->setTool(AnnotationTool::crop);
    dragFrom({100, 100}, {103, 103});
    EXPECT_FALSE(canvas->state().cropRect);
    // With no rectangle pending, Return changes nothing, and the crop tool stays active for
    // another try.
    key(Qt::Key_Return);
    EXPECT_EQ(doc->base().image.size(), QSize(400, 300));
    EXPECT_EQ(doc->tool(), AnnotationTool::crop);
    EXPECT_FALSE(doc->canUndo());
}

TEST_F(CanvasPointerTest, CropSnapsToEdgesAndCentreAndStaysOnTheImage) {
    doc->setTool(AnnotationTool::crop);
    dragFrom({-30, 5}, {195, 296}); // starts off the image, ends near the centre and bottom
    ASSERT_TRUE(canvas->state().cropRect);
    // The start is held to the image, from x -30 to 0, but isn't snapped: y stays at 5, though the
    // edge is near. The end does snap, from x 195 to the centre at 200 and from y 296 to the
    // bottom at 300.
    EXPECT_EQ(*canvas->state().cropRect, QRectF(QPointF(0, 5), QPointF(200, 300)));

    // The aspect is width over height. The drag's width of 60 sets a height of 30, although the
    // pointer went down by only 10.
    doc->setCropAspect(2.0);
    dragFrom({100, 100}, {160, 110});
    ASSERT_TRUE(canvas->state().cropRect);
    EXPECT_EQ(*canvas->state().cropRect, QRectF(100, 100, 60, 30));
}

TEST_F(CanvasPointerTest, PressAndReleaseOnAMarkSelectsWithoutAnUndoStepAndDragMovesIt) {
    doc->add(mark(AnnotationTool::rectangle, {40, 40}, {140, 140}));
    doc->select(std::nullopt);
    const int steps = doc->history().undoCount();
    doc->setTool(AnnotationTool::select);
    press({90, 40});
    release({90, 40});
    EXPECT_EQ(doc->selectedID(), doc->annotations().first().id);
    // Selecting is not an edit, so it adds no step.
    EXPECT_EQ(doc->history().undoCount(), steps);

    // Moves by (20, 30), taking the corner from (40, 40) to (60, 70). The whole drag is one step,
    // however many moves it has.
    dragFrom({90, 40}, {110, 70});
    EXPECT_EQ(AnnotationGeometry::rect(doc->annotations().first()), QRectF(60, 70, 100, 100));
    EXPECT_EQ(doc->history().undoCount(), steps + 1);
    EXPECT_FALSE(doc->exportedCurrentState());
}

TEST_F(CanvasPointerTest, AHandleOfTheSelectionResizesWhateverTheTool) {
    doc->add(mark(AnnotationTool::rectangle, {40, 40}, {140, 140}));
    doc->setTool(AnnotationTool::arrow);
    // The handle goes before the tool: with the arrow tool active, this drag resizes the selected
    // rectangle and draws no arrow.
    dragFrom({140, 140}, {200, 170}); // bottom-right handle; top-left stays
    ASSERT_EQ(doc->annotations().size(), 1);
    EXPECT_EQ(AnnotationGeometry::rect(doc->annotations().first()), QRectF(40, 40, 160, 130));
    // One step for adding the mark and one for resizing it.
    EXPECT_EQ(doc->history().undoCount(), 2);

    // An image layer keeps its proportions; with Shift it becomes a square.
    Annotation layer = mark(AnnotationTool::image, {200, 100}, {300, 150});
    layer.image = QImage(2, 1, QImage::Format_ARGB32_Premultiplied);
    layer.image.fill(Qt::blue);
    doc->add(layer);
    // The layer is 100 × 50. Pulling its corner 40 to the right makes it 140 wide, and the height
    // follows at 2 to 1 to give 70.
    dragFrom({300, 150}, {340, 150});
    EXPECT_EQ(AnnotationGeometry::rect(doc->annotations().last()), QRectF(200, 100, 140, 70));
    // The corner is now at (340, 170). 20 more gives a width of 160, and Shift uses that for the
    // height as well.
    dragFrom({340, 170}, {360, 170}, Qt::ShiftModifier);
    EXPECT_EQ(AnnotationGeometry::rect(doc->annotations().last()), QRectF(200, 100, 160, 160));
}

TEST_F(CanvasPointerTest, CountersTakeTheNextNumberAndTheSelectedOneMoves) {
    doc->setTool(AnnotationTool::counter);
    press({50, 50});
    release({50, 50});
    press({150, 50});
    release({150, 50});
    ASSERT_EQ(doc->annotations().size(), 2);
    EXPECT_EQ(doc->annotations()[0].number, 1);
    EXPECT_EQ(doc->annotations()[1].number, 2);
    // A press on the selected counter picks it up, so the count stays at 2.
    dragFrom({150, 50}, {150, 90}); // the selected counter follows the pointer
    ASSERT_EQ(doc->annotations().size(), 2);
    EXPECT_EQ(doc->annotations()[1].start, QPointF(150, 90));
    press({50, 50}); // a counter not selected gets a new one on top
    release({50, 50});
    ASSERT_EQ(doc->annotations().size(), 3);
    EXPECT_EQ(doc->annotations()[2].number, 3);
}

TEST_F(CanvasPointerTest, ShiftStraightensFreehandAndHighlighterFollowsTextLines) {
    doc->setTool(AnnotationTool::pencil);
    press({20, 20}, Qt::ShiftModifier);
    moveTo({60, 30}, Qt::ShiftModifier);
    moveTo({120, 35}, Qt::ShiftModifier);
    release({120, 35}, Qt::ShiftModifier);
    ASSERT_EQ(doc->annotations().size(), 1);
    // Only the start and the latest position are kept, and y is held at 20. The end keeps the
    // pointer's x of 120; the stroke isn't lengthened to the distance dragged, as an arrow is.
    EXPECT_EQ(doc->annotations().first().points, (QList<QPointF>{{20, 20}, {120, 20}}));

    // A line from y 100 to 120 (the finder answers with lower-left normalised rectangles).
    doc->setLineFinder([](const QImage&) {
        // Measured from the bottom, the line starts at 0.6 × 300 = 180 and is 20 high. From the
        // top that is 300 - 200 = 100 to 300 - 180 = 120.
        return QtFuture::makeReadyFuture(QList<QRectF>{QRectF(0.1, 0.6, 0.5, 20.0 / 300)});
    });
    doc->select(std::nullopt);
    doc->setTool(AnnotationTool::highlighter);
    // The lines may arrive later, even from a finished future. A stroke begun before that would
    // have no line to follow.
    ASSERT_TRUE(QTest::qWaitFor([&] { return doc->textLines().has_value(); }, 2000));
    // The press is inside the line, which settles the stroke: the moves to y 140 and 80 leave the
    // line, yet both points stay on its middle at y 110.
    press({60, 105});
    moveTo({100, 140});
    moveTo({150, 80});
    release({150, 80});
    ASSERT_EQ(doc->annotations().size(), 2);
    const Annotation& h = doc->annotations().last();
    EXPECT_TRUE(h.exactWidth);
    EXPECT_NEAR(h.lineWidth, 1.15 * 20, 1e-9);
    ASSERT_EQ(h.points.size(), 2);
    EXPECT_TRUE(near(h.points[0], {60, 110}));
    EXPECT_TRUE(near(h.points[1], {150, 110}));
}

TEST_F(CanvasPointerTest, PointerInputIsIgnoredWhileNothingFits) {
    // 50 less two margins of 28 is below zero.
    canvas->resize(50, 400); // nothing left inside the 28-point margins
    ASSERT_FALSE(canvas->mapping().usable());
    EXPECT_EQ(canvas->mapping().viewScale(), 0);
    for (AnnotationTool tool : {AnnotationTool::rectangle, AnnotationTool::crop,
                                AnnotationTool::text, AnnotationTool::counter}) {
        doc->setTool(tool);
        // Given in view points directly, because at() assumes the canvas size that was just
        // changed.
        QTest::mousePress(canvas.get(), Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseEvent(QTest::MouseMove, canvas.get(), Qt::NoButton, {}, QPoint(40, 300));
        QTest::mouseRelease(canvas.get(), Qt::LeftButton, {}, QPoint(40, 300));
    }
    EXPECT_TRUE(doc->annotations().isEmpty());
    EXPECT_FALSE(canvas->state().cropRect);
    EXPECT_FALSE(doc->canUndo());
}

TEST_F(CanvasPointerTest, ARepaintDuringADragCoversOnlyTheMovedMark) {
    doc->add(mark(AnnotationTool::rectangle, {40, 40}, {80, 80}));
    doc->add(mark(AnnotationTool::ellipse, {250, 200}, {350, 280}));
    doc->setTool(AnnotationTool::select);
    press({60, 40});
    // Lets repaints caused by the press happen before the spy starts, so it records only what the
    // move brings about.
    QApplication::processEvents();
    PaintSpy spy(canvas.get());
    moveTo({70, 50});
    // Repaints are delivered through the event loop, so the region isn't there yet when moveTo()
    // returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !spy.regions.isEmpty(); }, 2000));
    const QRect painted = spy.regions.last().boundingRect();
    release({70, 50});
    // Old and new places of the rectangle, not the ellipse far away nor the whole view.
    EXPECT_TRUE(painted.contains(QRect(at({40, 40}), at({90, 90}))));
    EXPECT_FALSE(painted.intersects(QRect(at({250, 200}), at({350, 280}))));
    // Less than a quarter of the view.
    EXPECT_LT(painted.width() * painted.height(), 600 * 500 / 4);
}

TEST(CanvasPointerGeometry, ConstraintsSnapAndClamp) {
    using T = AnnotationTool;
    // Arrows and lines turn to the nearest of the tested directions and keep their length: (100,
    // 90) goes to 45 degrees with about 95.1 on each axis. Boxes become squares of their longer
    // side and keep the direction of the drag, so (-50, 20) from the start turns into (-50, 50).
    const struct {
        QPointF from, to;
        T tool;
        QPointF expected;
    } constraints[] = {
        {{0, 0}, {100, 10}, T::arrow, {std::hypot(100, 10), 0}},
        {{0, 0}, {100, 90}, T::line, QPointF(1, 1) * std::hypot(100, 90) / std::sqrt(2.0)},
        {{0, 0}, {-5, 100}, T::arrow, {0, std::hypot(5, 100)}},
        {{10, 10}, {110, 60}, T::rectangle, {110, 110}},
        {{10, 10}, {-40, 30}, T::ellipse, {-40, 60}},
        {{10, 10}, {10, -20}, T::rectangle, {40, -20}}, // zero counts as positive
    };
    for (const auto& c : constraints)
        EXPECT_TRUE(near(Pointer::constrained(c.from, c.to, c.tool), c.expected))
            << c.to.x() << "," << c.to.y();

    const QSizeF image(400, 300);
    EXPECT_EQ(Pointer::clampToImage({-5, 500}, image), QPointF(0, 300));
    // 8 view points reach: 16 document points at half scale.
    EXPECT_EQ(Pointer::snapToImageEdges({15, 140}, image, 0.5), QPointF(0, 150));
    // 17 is just past the reach of 16 and stays, while 294 is 6 from the bottom and snaps. Each
    // axis is decided on its own.
    EXPECT_EQ(Pointer::snapToImageEdges({17, 294}, image, 0.5), QPointF(17, 300));
    // At full scale the reach is 8: x is 7 from the centre and snaps, y is 9 from the top and
    // doesn't.
    EXPECT_EQ(Pointer::snapToImageEdges({207, 9}, image, 1), QPointF(200, 9));
}
