/*
 * Tests how the annotation canvas places its page, answers keys, drags, drops and pastes, and
 * draws the crop label. The mapping and label tests call pure functions with fixed rectangles,
 * while the others drive the real widget with synthetic events and then read the result back from
 * the document it edits. Undo counts serve as a second check there, since an edit must leave
 * exactly one step and a refused or empty one none. File drops finish later than the drop event,
 * so those tests wait for a signal before they look at the document.
 */
#include "CanvasFixture.h"

#include "annotate/canvas/AnnotateCanvasDrop.h"
#include "annotate/canvas/AnnotateCanvasMapping.h"
#include "annotate/canvas/AnnotateCanvasPainter.h"
#include "annotate/document/AnnotationGeometry.h"
#include "background/BackgroundLayout.h"
#include "background/BackgroundStyle.h"

#include <QBuffer>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// Encodes a plain green PNG that carries its resolution, which decides its size on the page: 40 ×
// 20 pixels at 144 dpi become 20 × 10 points, while at 72 dpi a pixel is a point.
QByteArray png(QSize size, double dpi = 72) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::green);
    // PNG stores dots per metre and an inch is 0.0254 m, so 72 dpi gives 2834.6, rounded to 2835.
    image.setDotsPerMeterX(int(std::round(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::round(dpi / 0.0254)));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Returns void because ASSERT_TRUE needs that. A failed assertion leaves only this helper, so the
// calling test would still go on. The file is flushed and closed when it goes out of scope.
void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A drag that enters the canvas and is dropped at view point `v`; whether the drop was taken.
bool dropOn(QWidget* canvas, const QMimeData& mime, QPoint v) {
    QDragEnterEvent enter(v, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(canvas, &enter);
    // sendEvent delivers a drop even after a refused drag, which real drag and drop would not do,
    // so the helper has to stop here itself.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(v), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(canvas, &drop);
    return drop.isAccepted();
}

// Layers are compared by centre because a drop places the middle of the picture, not its corner,
// at the drop point.
QPointF centre(const Annotation& a) {
    return AnnotationGeometry::rect(a).center();
}

} // namespace

using CanvasViewTest = CanvasFixture;

// The page keeps a margin of 28 on each side of the view. A 600 × 500 view thus leaves 544 × 444,
// and 2000 × 1000 content is limited by its width: 544 / 2000 = 0.272, giving a height of 272 and
// a top of (500 - 272) / 2 = 114. Content of 400 × 300 already fits, so it stays at scale 1 and is
// only centred.
TEST(CanvasMapping, FitsCentresAndNeverEnlarges) {
    const QRectF view(0, 0, 600, 500);
    const auto small = AnnotateCanvasMapping::fit({400, 300}, {}, view);
    EXPECT_EQ(small.fitRect(), QRectF(100, 100, 400, 300));
    EXPECT_EQ(small.viewScale(), 1);

    const auto large = AnnotateCanvasMapping::fit({2000, 1000}, {}, view);
    EXPECT_EQ(large.fitRect(), QRectF(28, 114, 544, 272));
    EXPECT_DOUBLE_EQ(large.viewScale(), 0.272);
    EXPECT_EQ(large.toView({1000, 500}), QPointF(300, 250));
    EXPECT_EQ(large.toDoc({300, 250}), QPointF(1000, 500));

    // Content that an image layer extends up and left: its corner is the page's corner.
    const auto extended = AnnotateCanvasMapping::fit({450, 320}, {50, 20}, view);
    EXPECT_EQ(extended.toView({-50, -20}), extended.fitRect().topLeft());

    // Nothing left inside the margins.
    for (QRectF tiny : {QRectF(0, 0, 56, 500), QRectF(0, 0, 600, 40)}) {
        // A width of 56 is used up exactly by the two margins and a height of 40 is less than they
        // need. Either way the mapping must come out empty and unusable instead of with a zero or
        // negative scale.
        const auto none = AnnotateCanvasMapping::fit({400, 300}, {}, tiny);
        EXPECT_TRUE(none.fitRect().isEmpty());
        EXPECT_FALSE(none.usable());
    }
}

// The layer reaches from (-50, -20) while the base ends at (400, 300), so the content grows to 450
// × 320. That still fits inside the margins, so the page is drawn at scale 1 and its size equals
// the content size.
TEST_F(CanvasViewTest, MapsThroughTheRealView) {
    EXPECT_EQ(canvas->mapping().fitRect(), QRectF(100, 100, 400, 300));
    Annotation layer = mark(AnnotationTool::image, {-50, -20}, {50, 80});
    layer.image = QImage(4, 4, QImage::Format_ARGB32_Premultiplied);
    doc->add(layer);
    EXPECT_EQ(canvas->mapping().toView({-50, -20}), canvas->mapping().fitRect().topLeft());
    EXPECT_EQ(canvas->mapping().fitRect().size(), QSizeF(450, 320));
}

TEST_F(CanvasViewTest, ToolKeysChooseToolsUnlessAModifierIsHeld) {
    key(Qt::Key_R);
    EXPECT_EQ(doc->tool(), AnnotationTool::rectangle);
    // Shift does not block a tool key, but Control does: Ctrl+O below leaves the text tool chosen.
    key(Qt::Key_T, Qt::ShiftModifier);
    EXPECT_EQ(doc->tool(), AnnotationTool::text);
    key(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(doc->tool(), AnnotationTool::text);
    key(Qt::Key_Q); // no tool
    EXPECT_EQ(doc->tool(), AnnotationTool::text);
    key(Qt::Key_V);
    EXPECT_EQ(doc->tool(), AnnotationTool::select);
}

TEST_F(CanvasViewTest, ArrowKeysNudgeTheSelectionOneUndoStepEach) {
    // With nothing selected an arrow key must not record an empty undo step.
    key(Qt::Key_Left);
    EXPECT_FALSE(doc->canUndo());
    doc->add(mark(AnnotationTool::rectangle, {40, 40}, {80, 80}));
    key(Qt::Key_Right);
    key(Qt::Key_Down, Qt::ShiftModifier);
    key(Qt::Key_Up);
    // A plain arrow moves by 1 and Shift makes it 10. From (40, 40), right gives x = 41, and down
    // by 10 then up by 1 gives y = 49. The add and the three nudges make four undo steps. The mark
    // was never selected explicitly, so adding it must also select it.
    EXPECT_EQ(doc->annotations().first().start, QPointF(41, 49));
    EXPECT_EQ(doc->history().undoCount(), 4);
    EXPECT_FALSE(doc->exportedCurrentState());

    key(Qt::Key_Delete);
    EXPECT_TRUE(doc->annotations().isEmpty());
    EXPECT_EQ(doc->history().undoCount(), 5);
}

// Each press of Escape may undo one level only, so after each one the test also checks that the
// next level is still in place.
TEST_F(CanvasViewTest, EscapeDropsTheCropThenTheSelectionThenClosesTheWindow) {
    doc->add(mark(AnnotationTool::rectangle, {40, 40}, {80, 80}));
    doc->setTool(AnnotationTool::crop);
    doc->select(doc->annotations().first());
    dragFrom({100, 100}, {200, 200});
    ASSERT_TRUE(canvas->state().cropRect);
    key(Qt::Key_Escape);
    EXPECT_FALSE(canvas->state().cropRect);
    EXPECT_TRUE(doc->selectedID());
    key(Qt::Key_Escape);
    EXPECT_FALSE(doc->selectedID());
    EXPECT_TRUE(canvas->isVisible());
    key(Qt::Key_Escape);
    EXPECT_FALSE(canvas->isVisible());
}

TEST_F(CanvasViewTest, ReturnWithoutAPendingCropAndToolChangesLeaveTheImage) {
    key(Qt::Key_Return);
    doc->setTool(AnnotationTool::crop);
    dragFrom({100, 100}, {200, 200});
    ASSERT_TRUE(canvas->state().cropRect);
    doc->setTool(AnnotationTool::arrow); // a tool change discards the crop
    EXPECT_FALSE(canvas->state().cropRect);
    doc->setTool(AnnotationTool::crop);
    // The crop tool is active again, but its earlier rectangle must not come back: Return has
    // nothing to apply, so the image keeps its size and no undo step appears.
    key(Qt::Key_Return);
    EXPECT_EQ(doc->base().image.size(), QSize(400, 300));
    EXPECT_FALSE(doc->canUndo());
}

// The add is the first undo step and the edit to "Hi!" the second. While the field is open, Escape
// ends the edit and must not reach the step that closes the window.
TEST_F(CanvasViewTest, TextEditsAreOneUndoStepAndUndoCommitsFirst) {
    Annotation text = mark(AnnotationTool::text, {60, 60}, {60, 60});
    text.text = "Hi";
    doc->add(text);
    doc->setTool(AnnotationTool::select);
    QTest::mouseDClick(canvas.get(), Qt::LeftButton, {}, at({65, 65}));
    ASSERT_TRUE(canvas->textField());
    EXPECT_EQ(canvas->state().editingTextID, text.id);
    QTest::keyClicks(canvas->textField(), "!");
    key(Qt::Key_Escape); // commits, keeping what was typed
    EXPECT_FALSE(canvas->textField());
    EXPECT_TRUE(canvas->isVisible());
    EXPECT_EQ(doc->annotations().first().text, "Hi!");
    EXPECT_EQ(doc->history().undoCount(), 2);

    QTest::mouseDClick(canvas.get(), Qt::LeftButton, {}, at({65, 65}));
    key(Qt::Key_Return); // the same text: no step
    EXPECT_EQ(doc->history().undoCount(), 2);

    QTest::mouseDClick(canvas.get(), Qt::LeftButton, {}, at({65, 65}));
    QTest::keyClicks(canvas->textField(), "?");
    // Undo first commits "Hi!?" as a step of its own and then takes that step back. Without the
    // commit it would undo the previous edit and leave "Hi", and the typed text could not be
    // redone.
    canvas->undo();
    EXPECT_FALSE(canvas->textField());
    EXPECT_EQ(doc->annotations().first().text, "Hi!");
    EXPECT_TRUE(doc->canRedo());
}

TEST(CanvasCropLabel, TruncatesSizesAndStaysInView) {
    // Sizes are cut, not rounded, so 99.9 shows as 99.
    EXPECT_EQ(AnnotateCanvasPainter::cropLabel(QRectF(3, 4, 99.9, 50.2)),
              QStringLiteral("99 × 50   Return to crop · Esc to cancel"));
    const QRectF bounds(0, 0, 600, 500);
    // There is room under this crop, so the label starts 6 below its bottom edge: 300 + 6 = 306.
    const QRectF below = AnnotateCanvasPainter::cropLabelRect(QRectF(100, 100, 200, 200),
                                                              QRectF(0, 0, 200, 200), bounds);
    EXPECT_EQ(below.topLeft(), QPointF(100, 306));
    // This crop ends at 485, so a label from 491 on would run past the view's bottom at 500. It
    // moves inside the crop instead, ending 6 above the crop's bottom edge.
    const QRectF inside = AnnotateCanvasPainter::cropLabelRect(QRectF(100, 100, 200, 385),
                                                               QRectF(0, 0, 200, 385), bounds);
    EXPECT_DOUBLE_EQ(inside.bottom(), 485 - 6);
}

TEST_F(CanvasViewTest, DroppedFilesBecomeLayersOffsetByTheirPlaceInTheList) {
    QTemporaryDir dir;
    write(dir.filePath("a.png"), png({40, 20}));
    write(dir.filePath("b.png"), "not an image");
    write(dir.filePath("c.png"), png({40, 20}, 144)); // 20 × 10 points
    write(dir.filePath("notes.txt"), "skipped: not an image type");
    QMimeData mime;
    mime.setUrls(
        {QUrl::fromLocalFile(dir.filePath("a.png")), QUrl::fromLocalFile(dir.filePath("notes.txt")),
         QUrl::fromLocalFile(dir.filePath("b.png")), QUrl::fromLocalFile(dir.filePath("c.png"))});
    // The spy has to exist before the drop, or a signal sent early would be missed and the wait
    // would time out.
    QSignalSpy finished(&canvas->drops(), &AnnotateCanvasDrop::dropFinished);
    EXPECT_TRUE(dropOn(canvas.get(), mime, at({100, 80})));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 5000));
    // The signal carries the number of layers added. The broken b.png is left out without stopping
    // c.png, which comes after it.
    EXPECT_EQ(finished.first().first().toInt(), 2);
    ASSERT_EQ(doc->annotations().size(), 2);
    EXPECT_EQ(centre(doc->annotations()[0]), QPointF(100, 80));
    // The first picture is centred on the drop point, and c.png lies 48 further along both axes,
    // so the layers don't hide each other.
    EXPECT_EQ(centre(doc->annotations()[1]), QPointF(148, 128));
    EXPECT_EQ(AnnotationGeometry::rect(doc->annotations()[1]).size(), QSizeF(20, 10));
}

TEST_F(CanvasViewTest, DroppedFilesPastTheSizeCapAreRefused) {
    QTemporaryDir dir;
    write(dir.filePath("wide.png"), png({33000, 1})); // wider than any bitmap we draw into
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(dir.filePath("wide.png"))});
    QSignalSpy finished(&canvas->drops(), &AnnotateCanvasDrop::dropFinished);
    // The drop itself is still taken, because the picture is judged only afterwards. The refusal
    // shows as a count of 0 and an unchanged document.
    EXPECT_TRUE(dropOn(canvas.get(), mime, at({100, 80})));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 5000));
    EXPECT_EQ(finished.first().first().toInt(), 0);
    EXPECT_TRUE(doc->annotations().isEmpty());
}

// Neither plain text nor a link to a file of another type makes a drag acceptable. The file need
// not exist, as the test never creates it.
TEST_F(CanvasViewTest, DragsWithoutAnImageAreRefused) {
    QMimeData text;
    text.setText("words");
    text.setUrls({QUrl::fromLocalFile("/tmp/notes.txt")});
    EXPECT_FALSE(dropOn(canvas.get(), text, at({100, 80})));
}

TEST_F(CanvasViewTest, PasteAddsTheClipboardImageAtTheImageCentre) {
    // The clipboard takes ownership of the mime data, so it must be allocated with new and not
    // deleted here. An empty one replaces whatever the clipboard held before.
    QGuiApplication::clipboard()->setMimeData(new QMimeData);
    EXPECT_FALSE(canvas->isEnabled(AnnotateCanvasView::Command::paste));
    canvas->paste();
    EXPECT_TRUE(doc->annotations().isEmpty());

    auto* mime = new QMimeData;
    mime->setData("image/png", png({40, 20}, 144));
    QGuiApplication::clipboard()->setMimeData(mime);
    EXPECT_TRUE(canvas->isEnabled(AnnotateCanvasView::Command::paste));
    canvas->paste();
    ASSERT_EQ(doc->annotations().size(), 1);
    // The 400 × 300 image has its centre at (200, 150), and the pasted picture is 20 × 10 points,
    // so its corner is at (200 - 10, 150 - 5).
    EXPECT_EQ(AnnotationGeometry::rect(doc->annotations()[0]), QRectF(190, 145, 20, 10));
}

TEST_F(CanvasViewTest, ShowsTheBackgroundAroundTheContent) {
    BackgroundStyle style;
    style.padding = 50;
    doc->setBackground(style);
    const auto layout = doc->composition();
    ASSERT_TRUE(layout.has_value());
    const AnnotateCanvasMapping m = canvas->mapping();
    // The page is the whole background canvas, and the content sits inside it.
    EXPECT_NEAR(m.fitRect().width() / m.viewScale(), layout->canvasSize.width(), 1.5);
    const QPointF contentCorner = m.toView(QPointF(0, 0));
    EXPECT_GT(contentCorner.x(), m.fitRect().left() + 10);
    // Document coordinates still start at the content's corner, not at the corner of the
    // background, so marks keep their positions when a background is added.
    EXPECT_NEAR(m.toDoc(contentCorner).x(), 0, 0.01);
}
