/*
 * Exercises the annotation document through its public calls: style defaults, undo steps,
 * cropping, image layers, saving and text line detection. Documents are built over small solid
 * bitmaps and the fixture's shared services, so a style stored by one document reaches the next
 * one in the same test. Many checks compare the undo count before and after a call, since a
 * refused or empty change must leave no step. Geometry is checked in points, which are pixels
 * divided by the image's scale. UndoHistory is also tested alone, with budgets small enough to
 * overflow after a few bitmaps.
 */
#include "annotate/document/AnnotateDocument.h"
#include "annotate/document/AnnotateStyleDefaults.h"
#include "support/TestDocumentServices.h"
#include "util/SystemColors.h"

#include <QCoreApplication>
#include <QPromise>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Width and height are in pixels: solid(200, 100, 2) is a document of 100 × 50 points.
ScreenImage solid(int w, int h, double scale = 1, QColor color = Qt::white) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return ScreenImage{image, scale};
}

// Tests rely on these fixed values: Qt::red differs from the document's default system red, which
// lets a test tell a mark's own colour from the current one.
Annotation mark(AnnotationTool tool, QPointF start, QPointF end) {
    Annotation a;
    a.tool = tool;
    a.start = start;
    a.end = end;
    a.color = Qt::red;
    a.lineWidth = 4;
    return a;
}

Annotation counter(qint64 number) {
    Annotation a = mark(AnnotationTool::counter, {10, 10}, {10, 10});
    a.number = number;
    return a;
}

// GoogleTest builds a new fixture object for every test, so documents share `services` only within
// one test.
class AnnotateDocumentTest : public ::testing::Test {
protected:
    Defaults& defaults() { return *services.defaults; }
    const BackgroundPictures& pictures() { return services.pictures; }

    TestDocumentServices services;
};

} // namespace

TEST_F(AnnotateDocumentTest, StartsWithTheBuiltInOrStoredStyle) {
    AnnotateDocument fresh(solid(100, 50), defaults(), pictures());
    EXPECT_EQ(fresh.tool(), AnnotationTool::arrow);
    EXPECT_EQ(fresh.color(), SystemColors::color(SystemColor::red));
    EXPECT_EQ(fresh.lineWidth(), 4);
    EXPECT_EQ(fresh.textStyle(), TextStyle::pill);
    EXPECT_EQ(fresh.fontSize(), 24);
    EXPECT_EQ(fresh.arrowStyle(), ArrowStyle::tapered);
    EXPECT_FALSE(fresh.canUndo());
    EXPECT_FALSE(fresh.hasChanges());

    // With no mark to restyle, the setters write to the shared defaults, which is how `next` below
    // starts with these values.
    fresh.setLineWidth(6);
    fresh.setColor(QColor(10, 200, 30, 128));
    fresh.setArrowStyle(ArrowStyle::double_);
    EXPECT_FALSE(fresh.canUndo()); // nothing selected: stored only

    AnnotateDocument next(solid(100, 50), defaults(), pictures());
    EXPECT_EQ(next.lineWidth(), 6);
    EXPECT_EQ(next.color(), QColor(10, 200, 30, 128));
    EXPECT_EQ(next.arrowStyle(), ArrowStyle::double_);

    // This string is not accepted as ArrowStyle::curved. The document falls back to the built-in
    // tapered, not to the double_ stored before.
    defaults().setString("annotateArrowStyle", "Curved");
    EXPECT_EQ(AnnotateDocument(solid(10, 10), defaults(), pictures()).arrowStyle(),
              ArrowStyle::tapered);
}

TEST_F(AnnotateDocumentTest, UndoStackKeepsTwoHundredStepsAndRedoEmptiesOnNewStep) {
    AnnotateDocument doc(solid(20, 20), defaults(), pictures());
    // One checkpoint more than the limit: the count stays at 200 instead of reaching 201.
    for (int i = 0; i < 201; ++i)
        doc.checkpoint();
    EXPECT_EQ(doc.history().undoCount(), 200);
    doc.undo();
    EXPECT_TRUE(doc.canRedo());
    // A new step after an undo starts another line of edits, so the undone state can no longer be
    // redone.
    doc.checkpoint();
    EXPECT_FALSE(doc.canRedo());

    // With no steps on either side, undo and redo do nothing and must not mark the document as
    // changed.
    AnnotateDocument empty(solid(20, 20), defaults(), pictures());
    empty.undo();
    empty.redo();
    EXPECT_FALSE(empty.hasChanges());
}

TEST(UndoHistory, BoundedByBytesOfTheBitmapsOnlyItHolds) {
    // Raster steps each hold a bitmap of 100 × 100 × 4 = 40000 bytes; the budget is 100000.
    UndoHistory history(200, 100000);
    AnnotateDocumentState current{solid(100, 100), {}, {}};
    for (int i = 0; i < 6; ++i) {
        // QImage shares its pixels on copy, so `before` costs nothing until the next line gives
        // `current` a new bitmap. From then on the old pixels are held only by the history, and
        // count against its budget.
        AnnotateDocumentState before = current;
        current.base = solid(100, 100);
        history.checkpoint(before, current);
    }
    // Two old bitmaps take 80000 bytes; a third would make 120000 and pass the budget, so older
    // steps are dropped well before the limit of 200 steps.
    EXPECT_EQ(history.undoCount(), 2);
    EXPECT_LE(history.heldBytes(current), 100000);

    // Steps that share the current bitmap cost nothing: all of them stay.
    UndoHistory shared(200, 100000);
    for (int i = 0; i < 50; ++i)
        shared.checkpoint(current, current);
    EXPECT_EQ(shared.undoCount(), 50);
    EXPECT_EQ(shared.heldBytes(current), 0);

    // The newest step stays even when it alone is over the budget.
    UndoHistory tiny(200, 10);
    AnnotateDocumentState older{solid(100, 100), {}, {}};
    tiny.checkpoint(older, current);
    EXPECT_EQ(tiny.undoCount(), 1);
}

TEST_F(AnnotateDocumentTest, RasterEditsApplyTheByteBoundToTheOldBase) {
    AnnotateDocument doc(solid(300, 200), defaults(), pictures());
    ASSERT_TRUE(doc.apply(AnnotateDocument::Transform::flipHorizontal));
    // heldBytes() leaves out the bitmap of the state it is given. The flipped base is therefore
    // not counted, and the 240000 bytes are those of the base from before the flip.
    EXPECT_EQ(doc.history().heldBytes({doc.base(), doc.annotations(), doc.background()}),
              300 * 200 * 4);
}

TEST_F(AnnotateDocumentTest, UnchangedGestureLeavesNoStep) {
    AnnotateDocument doc(solid(100, 100), defaults(), pictures());
    ASSERT_TRUE(doc.add(mark(AnnotationTool::rectangle, {10, 10}, {40, 40})));
    EXPECT_EQ(doc.history().undoCount(), 1);
    // add() has already made its own step. This checkpoint opens a gesture that changes nothing,
    // so dropping it must bring the count from 2 back to 1.
    doc.checkpoint();
    doc.dropCheckpointIfUnchanged();
    EXPECT_EQ(doc.history().undoCount(), 1);

    doc.checkpoint();
    QList<Annotation> moved = doc.annotations();
    moved[0].offset(5, 0);
    // setAnnotations() takes no step itself; the checkpoint made before the move is the one that
    // stays, giving 2.
    ASSERT_TRUE(doc.setAnnotations(moved));
    doc.dropCheckpointIfUnchanged();
    EXPECT_EQ(doc.history().undoCount(), 2);
}

TEST_F(AnnotateDocumentTest, StyleChangesRestyleTheSelectionAsOneStep) {
    AnnotateDocument doc(solid(200, 100), defaults(), pictures());
    Annotation arrow = mark(AnnotationTool::arrow, {0, 0}, {100, 0});
    doc.add(arrow);
    // The new arrow is selected by add(), so the style setters below act on it. Counting from here
    // leaves the step of the add out.
    const int steps = doc.history().undoCount();

    doc.setColor(Qt::red); // the mark's own colour: no step
    EXPECT_EQ(doc.history().undoCount(), steps);

    doc.setArrowStyle(ArrowStyle::curved);
    EXPECT_EQ(doc.history().undoCount(), steps + 1);
    ASSERT_TRUE(doc.selected()->control.has_value());
    // The line's midpoint is (50, 0), and the curve's control point lies 25 above it.
    EXPECT_EQ(*doc.selected()->control, QPointF(50, -25));
    // Going back to a style without a curve keeps the control point, so the bend is not lost.
    doc.setArrowStyle(ArrowStyle::tapered);
    EXPECT_EQ(*doc.selected()->control, QPointF(50, -25));

    // Selecting a blur keeps the colour and takes its line width; a text brings its style.
    Annotation blur = mark(AnnotationTool::blur, {0, 0}, {10, 10});
    blur.color = Qt::blue;
    blur.lineWidth = 9;
    doc.add(blur);
    doc.select(blur);
    EXPECT_EQ(doc.color(), Qt::red);
    EXPECT_EQ(doc.lineWidth(), 9);
    Annotation text = mark(AnnotationTool::text, {0, 0}, {0, 0});
    text.text = "Hi";
    text.color = Qt::green;
    text.textStyle = TextStyle::code;
    text.fontSize = 30;
    doc.add(text);
    // Counted after add(), so that only a step made by select() could change it.
    const int before = doc.history().undoCount();
    doc.select(text);
    EXPECT_EQ(doc.color(), Qt::green);
    EXPECT_EQ(doc.textStyle(), TextStyle::code);
    EXPECT_EQ(doc.fontSize(), 30);
    EXPECT_EQ(doc.history().undoCount(), before); // selecting takes no step
}

TEST_F(AnnotateDocumentTest, BackgroundChangesCloseTogetherShareOneStep) {
    AnnotateDocument doc(solid(100, 100), defaults(), pictures());
    qint64 now = 1'000'000;
    // The lambda captures `now` by reference, so moving it forward moves the document's clock
    // without waiting.
    doc.setClock([&] { return now; });
    BackgroundStyle first;
    BackgroundStyle second = first;
    second.padding = 20;

    doc.setBackground(first); // the first change always makes a step
    EXPECT_EQ(doc.history().undoCount(), 1);
    now += 2000;
    doc.setBackground(second);
    now += 500;
    BackgroundStyle third = second;
    third.padding = 30;
    doc.setBackground(third);
    // The change after 2000 makes a second step; the one 500 later joins it, so three changes
    // leave two steps.
    EXPECT_EQ(doc.history().undoCount(), 2);
    doc.undo();
    // The joined step holds the state from before `second`, so one undo skips padding 20 as well
    // as 30.
    EXPECT_EQ(doc.background(), first);

    doc.setBackground(first); // equal: nothing
    EXPECT_EQ(doc.history().undoCount(), 1);
}

TEST_F(AnnotateDocumentTest, CounterNumbersContinueFromTheLargest) {
    AnnotateDocument doc(solid(50, 50), defaults(), pictures());
    EXPECT_EQ(doc.nextCounterNumber(), 1);
    for (qint64 n : {1, 2, 7})
        doc.add(counter(n));
    // The next number follows the largest one, 7, and not the count of marks, which would give 4.
    EXPECT_EQ(doc.nextCounterNumber(), 8);
    doc.add(counter(std::numeric_limits<qint64>::max()));
    // At the largest qint64 the number stays put, because adding one would overflow.
    EXPECT_EQ(doc.nextCounterNumber(), std::numeric_limits<qint64>::max());
}

TEST_F(AnnotateDocumentTest, CropSnapsToWholePointsAndMovesTheMarks) {
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            image.setPixel(x, y, qRgb(x, y, 0));
    AnnotateDocument doc(ScreenImage{image, 2}, defaults(), pictures());
    doc.add(mark(AnnotationTool::rectangle, {30, 30}, {40, 40}));

    ASSERT_TRUE(doc.crop(QRectF(10.3, 10.3, 50, 50)));
    // The crop spans 10.3 to 60.3 points and grows outward to 10 to 61: 51 points, or 102 pixels
    // at scale 2. Its corner is old pixel (20, 20), and the marks shift by 10 points to stay over
    // the same content.
    EXPECT_EQ(doc.base().image.size(), QSize(102, 102));
    EXPECT_EQ(doc.base().scale, 2);
    EXPECT_EQ(doc.base().image.pixel(0, 0), qRgb(20, 20, 0));
    EXPECT_EQ(doc.annotations()[0].start, QPointF(20, 20));
    EXPECT_EQ(doc.annotations()[0].end, QPointF(30, 30));

    const int steps = doc.history().undoCount();
    // Too narrow, wholly outside the 100 × 100 points, and not a number: each is refused and
    // leaves no step.
    EXPECT_FALSE(doc.crop(QRectF(0, 0, 1.5, 40)));
    EXPECT_FALSE(doc.crop(QRectF(500, 500, 40, 40)));
    EXPECT_FALSE(doc.crop(QRectF(0, 0, qQNaN(), 40)));
    EXPECT_EQ(doc.history().undoCount(), steps);

    doc.undo();
    EXPECT_EQ(doc.base().image.size(), QSize(200, 200));
    EXPECT_EQ(doc.annotations()[0].start, QPointF(30, 30));
}

TEST_F(AnnotateDocumentTest, CropOfAnOddPixelSizeStaysInsideThePixels) {
    AnnotateDocument doc(solid(101, 51, 2), defaults(), pictures());
    ASSERT_TRUE(doc.crop(QRectF(10, 10, 100, 100)));
    // The image is 50.5 × 25.5 points, so an edge on a whole point could lie past the last pixel.
    // The cut starts at pixel 20 and stops at the image's edge: 101 − 20 = 81 and 51 − 20 = 31.
    EXPECT_EQ(doc.base().image.size(), QSize(81, 31));
}

TEST_F(AnnotateDocumentTest, ImageLayerFitsWithinNineTenthsOfTheBase) {
    AnnotateDocument doc(solid(1000, 500), defaults(), pictures());
    ASSERT_TRUE(doc.addImageLayer(solid(4000, 1000), QPointF(500, 250)));
    const Annotation& layer = doc.annotations().last();
    EXPECT_EQ(layer.tool, AnnotationTool::image);
    // The room is 900 × 450. Width is the tighter side, 900 ÷ 4000 = 0.225 against 450 ÷ 1000 =
    // 0.45, so both sides shrink by 0.225 and the proportions hold.
    EXPECT_EQ(layer.end - layer.start, QPointF(900, 225));
    EXPECT_EQ((layer.start + layer.end) / 2, QPointF(500, 250));
    EXPECT_EQ(doc.selectedID(), layer.id);
}

TEST_F(AnnotateDocumentTest, NonFiniteValuesAreRefusedSoTheDocumentCanBeSaved) {
    AnnotateDocument doc(solid(40, 40), defaults(), pictures());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each bad mark hides its value in a different place: an end point, a point of the path, the
    // control point or the line width. JSON has no form for NaN or infinity, so one accepted value
    // would spoil the saved project.
    Annotation badStart = mark(AnnotationTool::line, {nan, 0}, {10, 10});
    Annotation badPath = mark(AnnotationTool::pencil, {0, 0}, {0, 0});
    badPath.points = {{1, 1}, {inf, 2}};
    Annotation badControl = mark(AnnotationTool::arrow, {0, 0}, {5, 5});
    badControl.control = QPointF(0, nan);
    Annotation badWidth = mark(AnnotationTool::line, {0, 0}, {5, 5});
    badWidth.lineWidth = inf;
    for (const Annotation& bad : {badStart, badPath, badControl, badWidth}) {
        EXPECT_FALSE(doc.add(bad));
        EXPECT_FALSE(doc.setAnnotations({bad}));
    }
    EXPECT_FALSE(doc.addImageLayer(solid(4, 4), QPointF(inf, 0)));
    // These setters report nothing, so a refusal shows only in the values staying at their
    // defaults.
    doc.setLineWidth(nan);
    doc.setFontSize(inf);
    EXPECT_EQ(doc.lineWidth(), 4);
    EXPECT_EQ(doc.fontSize(), 24);
    EXPECT_TRUE(doc.annotations().isEmpty());
    EXPECT_FALSE(doc.canUndo());
    EXPECT_NO_THROW(doc.projectFile().toJson());
}

TEST_F(AnnotateDocumentTest, UndoOfAddClearsTheSelectionAndProjectRoundTrips) {
    AnnotateDocument doc(solid(60, 40, 2), defaults(), pictures());
    doc.add(mark(AnnotationTool::ellipse, {1, 2}, {20, 10}));
    doc.setBackground(BackgroundStyle{});
    // Taken before the undos, so the file still holds the ellipse and the background that the
    // document then loses.
    const ProjectFile file = doc.projectFile();
    doc.undo();
    doc.undo();
    EXPECT_FALSE(doc.selectedID().has_value());
    // Undoing both steps does not make the document count as unchanged, though its marks and
    // background are gone again.
    EXPECT_TRUE(doc.hasChanges());

    auto opened = AnnotateDocument::fromProject(ProjectFile::fromJson(file.toJson()).contents(),
                                                defaults(), pictures());
    ASSERT_EQ(opened->annotations().size(), 1);
    EXPECT_EQ(opened->annotations()[0].end, QPointF(20, 10));
    EXPECT_TRUE(opened->background().has_value());
    EXPECT_EQ(opened->base().scale, 2);
    // An opened project starts with an empty history, and loading its contents is not a change.
    EXPECT_FALSE(opened->canUndo());
    EXPECT_FALSE(opened->hasChanges());
}

TEST_F(AnnotateDocumentTest, TextLinesAreMappedOnceAndStaleResultsDropped) {
    AnnotateDocument doc(solid(200, 100, 2), defaults(), pictures()); // 100 × 50 points
    QList<std::shared_ptr<QPromise<QList<QRectF>>>> pending;
    int calls = 0;
    doc.setLineFinder([&](const QImage&) {
        ++calls;
        auto promise = std::make_shared<QPromise<QList<QRectF>>>();
        promise->start();
        pending.append(promise);
        return promise->future();
    });
    doc.detectTextLinesIfNeeded();
    // A request made while a detection runs starts no second one.
    doc.detectTextLinesIfNeeded();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(doc.detectingText());
    pending[0]->addResult(QList<QRectF>{QRectF(0.1, 0.6, 0.5, 0.2)});
    pending[0]->finish();
    // The result reaches the document through the event loop, so the lines are not there until
    // events are processed.
    QCoreApplication::processEvents();
    ASSERT_TRUE(doc.textLines().has_value());
    ASSERT_EQ(doc.textLines()->size(), 1);
    // The finder's rectangles are fractions measured from the bottom left. Over 100 × 50 points, x
    // is 0.1 × 100 = 10 and the top is (1 − 0.6 − 0.2) × 50 = 10; without the flip it would be 30.
    EXPECT_EQ(doc.textLines()->at(0), QRectF(10, 10, 50, 10));
    doc.detectTextLinesIfNeeded();
    EXPECT_EQ(calls, 1);

    // A crop while a detection runs: its lines belong to the old bitmap and are dropped.
    doc.crop(QRectF(0, 0, 50, 50));
    // The first crop discarded the known lines, so this call starts the second detection, whose
    // promise is pending[1].
    doc.detectTextLinesIfNeeded();
    doc.crop(QRectF(0, 0, 40, 40));
    pending[1]->addResult(QList<QRectF>{QRectF(0, 0, 1, 1)});
    pending[1]->finish();
    QCoreApplication::processEvents();
    // The late result is not stored, yet the running state still ends, so a later request is not
    // blocked.
    EXPECT_FALSE(doc.textLines().has_value());
    EXPECT_FALSE(doc.detectingText());
}
