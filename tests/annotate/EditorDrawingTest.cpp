// What the editor window shows, offscreen: the canvas draws exactly the exported image, the
// status chips stay off the page, the stroke control's titles are whole, a text being edited
// already wears its final style, and a crop keeps the size its label shows. Set DUMP to
// write the window grabs to /tmp/editor_*.png.
#include "EditorFixture.h"

#include "annotate/canvas/AnnotateCanvasPainter.h"
#include "annotate/document/AnnotationText.h"
#include "annotate/window/AnnotateStatusChips.h"
#include "annotate/window/AnnotateToolbar.h"
#include "annotate/window/AnnotateToolbarStylePopover.h"
#include "design/controls/PillSegmented.h"
#include "support/PixelMatch.h"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QRegularExpression>

namespace {

// Opens real editors, resizes them and lets pending events settle, then compares what the widgets
// show with what the document holds. Positions start as image points, go through the canvas
// mapping to view points, and for whole-window grabs are shifted once more by the canvas's place
// in the window. The comparison side comes from the flattened export, from a later grab of the
// same canvas, or from the widgets' own geometry and labels. Tests that change a document mark its
// state as exported before closing, because an editor with unsaved changes would answer the close
// with a prompt.
class EditorDrawingTest : public EditorFixture {};

// The result of the save is dropped, so a grab that cannot be written does not fail the test.
void dump(const QImage& image, const QString& name) {
    if (qEnvironmentVariableIsSet("DUMP"))
        image.save(QStringLiteral("/tmp/editor_%1.png").arg(name));
}

// A screenshot-like base: a light page with dark bars of "text" and a few coloured blocks,
// so that blur and shadows have something to show against.
QImage busyImage(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(246, 247, 249));
    QPainter p(&image);
    // Bars are 9 high, 26 apart, and differ in length so that a shifted row shows up. At w = 860
    // the bar at y = 30 is 430 + 210 % 286 = 640 wide, the next at y = 56 is 430 + 392 % 286 =
    // 536. The remainder needs w of at least 3.
    for (int y = 30; y < h - 20; y += 26)
        p.fillRect(QRect(40, y, w / 2 + (y * 7) % (w / 3), 9), QColor(60, 64, 72));
    p.fillRect(QRect(w - 220, 40, 160, 110), QColor(52, 120, 246));
    p.fillRect(QRect(w - 260, h - 170, 200, 120), QColor(48, 180, 110));
    // The return value is made before local destructors run, so the painter is ended by hand;
    // otherwise the image would be handed out while still being painted on.
    p.end();
    return image;
}

// Fills in what the marks here share; text, number and other colours are set by the caller. Marks
// placed at a point, such as a label or a counter, pass the same point as start and end.
Annotation mark(AnnotationTool tool, QPointF start, QPointF end) {
    Annotation a;
    a.tool = tool;
    a.start = start;
    a.end = end;
    a.color = QColor(255, 59, 48);
    a.lineWidth = 4;
    return a;
}

// An arrow, a rectangle, a label, a counter at the left edge, a redaction box and a blur.
QList<Annotation> everyKindOfMark() {
    // The positions are meant for the 860 × 520 base image. The blur at x 360–540 lies across the
    // dark bars, which start at x = 40 and are at least 430 wide there, so it has edges to soften.
    Annotation arrow = mark(AnnotationTool::arrow, {60, 60}, {330, 210});
    Annotation box = mark(AnnotationTool::rectangle, {380, 60}, {560, 200});
    Annotation label = mark(AnnotationTool::text, {90, 300}, {90, 300});
    label.text = QStringLiteral("Label");
    label.textStyle = TextStyle::pill;
    Annotation counter = mark(AnnotationTool::counter, {6, 420}, {6, 420});
    counter.number = 1;
    Annotation redaction = mark(AnnotationTool::filledRectangle, {600, 300}, {780, 370});
    redaction.color = Qt::black;
    Annotation blur = mark(AnnotationTool::blur, {360, 300}, {540, 470});
    return {arrow, box, label, counter, redaction, blur};
}

AnnotateWindowController* openWithMarks(const AnnotateWindowController::Services& editor,
                                        const QImage& image, bool background, QSize window) {
    // The image is opened at scale 1, so the marks' coordinates are also pixel positions in the
    // base image.
    AnnotateWindowController* c = AnnotateWindowController::open(editor, ScreenImage{image, 1});
    AnnotateDocument& doc = c->doc();
    for (const Annotation& a : everyKindOfMark())
        doc.add(a);
    // With nothing selected, the canvas has no selection to draw that the exported image would
    // lack.
    doc.select(std::nullopt);
    if (background)
        doc.setBackground(BackgroundStyle{});
    // The events are handled before returning because callers read the mapping and grab the window
    // at once, and both must reflect the new size and background.
    c->window().resize(window);
    QApplication::processEvents();
    return c;
}

// Where the canvas's page lies in the window.
QRect pageInWindow(AnnotateWindowController* c) {
    // The page can start and end between pixels; toAlignedRect() rounds outward, so a page from
    // 10.4 to 110.6 covers 10 to 111. The shift by the canvas's origin then gives window
    // coordinates.
    const QRect page = c->canvas().mapping().fitRect().toAlignedRect();
    return page.translated(c->canvas().mapTo(&c->window(), QPoint(0, 0)));
}

// The exported image as the canvas shows it: scaled to the page, its last partial row or
// column left to the page's edge.
QImage exportAsShown(AnnotateWindowController* c) {
    const AnnotateCanvasMapping m = c->canvas().mapping();
    const QImage flat = c->doc().flattened().image.convertToFormat(QImage::Format_RGB32);
    // Rounding down keeps the reference within the page: 521 rows at a view scale of 0.75 make
    // 390.75, and 390 are compared.
    const QSize shown(int(std::floor(flat.width() * m.viewScale())),
                      int(std::floor(flat.height() * m.viewScale())));
    return flat.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

TEST_F(EditorDrawingTest, TheCanvasDrawsExactlyTheExportedImage) {
    const struct {
        const char* name;
        bool background;
        QSize window;
    } cases[] = {
        {"plain-full-size", false, {1300, 860}},
        {"background-full-size", true, {1500, 960}},
        {"background-scaled-down", true, {1100, 620}},
        {"plain-scaled-down", false, {1080, 520}},
    };
    // Each row opens its own editor and closes it again, so no mark, background or window size
    // carries over to the next.
    for (const auto& row : cases) {
        AnnotateWindowController* c =
            openWithMarks(editor(), busyImage(860, 520), row.background, row.window);
        // The grab covers the whole window, toolbar included, which is why the page has to be
        // located in window coordinates. Those are used directly as pixel positions, which holds
        // at a device pixel ratio of 1. RGB32 on both sides leaves alpha out of the comparison.
        const QImage shot = c->window().grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage reference = exportAsShown(c);
        const QRect page = pageInWindow(c);
        QImage marked = shot;
        // Scaled down, the canvas draws marks at the view's scale while the reference is the
        // full-size export scaled: thin edges differ in antialiasing, not in place.
        const bool scaled = c->canvas().mapping().viewScale() < 1;
        const int stray =
            PixelMatch::strayPixels(shot, reference, page.topLeft(), {40, scaled}, &marked);
        // Both images are written before the check, so a failing row can be looked at: the plain
        // grab and the copy handed to the comparison for marking.
        dump(shot, QString::fromLatin1(row.name));
        dump(marked, QString::fromLatin1(row.name) + "-stray");
        EXPECT_EQ(stray, 0) << row.name << ": canvas pixels that the export does not have";
        // The added marks count as unsaved changes; without this the close would be held up by the
        // prompt and the window would stay.
        c->doc().setExportedCurrentState(true);
        c->window().close();
        QApplication::processEvents();
    }
}

TEST_F(EditorDrawingTest, StatusChipsStayOffThePage) {
    const struct {
        QSize image;
        bool background;
        QSize window;
    } cases[] = {
        {{1920, 1080}, false, {1280, 760}}, {{1920, 1080}, true, {1280, 760}},
        {{600, 1400}, false, {1100, 700}},  {{600, 1400}, true, {1100, 700}},
        {{2400, 300}, true, {1100, 600}},   {{800, 500}, true, {1600, 1000}},
    };
    for (const auto& row : cases) {
        AnnotateWindowController* c = AnnotateWindowController::open(
            editor(), ScreenImage{busyImage(row.image.width(), row.image.height()), 1});
        // Without a mark the count chip has no text. One counter brings it into the row and so
        // into the measured area.
        c->doc().add(mark(AnnotationTool::counter, {6, 6}, {6, 6}));
        if (row.background)
            c->doc().setBackground(BackgroundStyle{});
        c->window().resize(row.window);
        QApplication::processEvents();
        const AnnotateStatusChips& chips = c->window().statusChips();
        // Chips and canvas are siblings: both are placed through the window.
        const auto inCanvas = [&](const QWidget* w) {
            const QPoint corner = w->mapTo(&c->window(), QPoint(0, 0));
            return QRect(c->canvas().mapFrom(&c->window(), corner), w->size());
        };
        // Two different areas are checked: the whole row, padding included, must lie inside the
        // canvas, while only the visible plates must keep clear of the page.
        const QRect chipsInCanvas = inCanvas(&chips);
        // The chips' visible plates, without the row's transparent padding.
        QRect plates;
        // The search goes through nested children too, and the union starts from a null rectangle,
        // which adds nothing of its own. Hidden widgets are skipped because they cover nothing.
        for (const QWidget* w : chips.findChildren<QWidget*>())
            if (w->isVisible())
                plates |= inCanvas(w);
        // An empty rectangle intersects nothing, so without this stop the page check below would
        // pass with no chips shown.
        ASSERT_FALSE(plates.isEmpty());
        EXPECT_TRUE(c->canvas().rect().contains(chipsInCanvas));
        const QRectF page = c->canvas().mapping().fitRect();
        // Rectangles that merely share an edge do not intersect, so plates directly against the
        // page are accepted.
        EXPECT_FALSE(page.intersects(QRectF(plates)))
            << row.image.width() << "×" << row.image.height() << " background " << row.background
            << ": page " << page.x() << "," << page.y() << " " << page.width() << "×"
            << page.height() << " chips at " << plates.y();
        c->doc().setExportedCurrentState(true);
        c->window().close();
        QApplication::processEvents();
    }
}

TEST_F(EditorDrawingTest, StrokeTitlesShowWhole) {
    AnnotateWindowController* c =
        AnnotateWindowController::open(editor(), ScreenImage{whiteImage(400, 300), 1});
    AnnotateToolbarStylePopover* popover = c->window().toolbar().stylePopover();
    ASSERT_NE(popover, nullptr);
    // The popover has to be shown and its events handled before its picker has the final geometry
    // that the checks below read.
    popover->popUp(&c->window().toolbar());
    QApplication::processEvents();
    const PillSegmented* stroke = popover->strokePicker();
    ASSERT_NE(stroke, nullptr);
    dump(popover->grab().toImage(), "style-popover");
    EXPECT_LE(stroke->geometry().right(), popover->width());
    for (int i = 0; i < stroke->options().size(); ++i) {
        const QString title = stroke->options()[i].second;
        const QRectF rect = stroke->titleRect(i);
        // The title font depends on whether the segment is selected, so each title is measured in
        // the font of its present state; one font for all could misjudge the width.
        const QFontMetricsF metrics(PillSegmented::titleFont(stroke->isSelected(i)));
        // Three separate conditions: the title is not shortened, its measured width fits the space
        // given to it, and that space lies inside its own segment.
        EXPECT_EQ(stroke->shownTitle(i), title);
        EXPECT_LE(metrics.horizontalAdvance(title), rect.width()) << title.toStdString();
        EXPECT_TRUE(stroke->segmentRect(i).contains(rect)) << title.toStdString();
    }
    popover->hide();
}

TEST_F(EditorDrawingTest, ATextBeingEditedWearsItsFinalStyle) {
    for (const TextStyle style : {TextStyle::pill, TextStyle::outlined, TextStyle::code}) {
        AnnotateWindowController* c =
            AnnotateWindowController::open(editor(), ScreenImage{busyImage(700, 420), 1});
        c->window().resize(1200, 720);
        QApplication::processEvents();
        AnnotateDocument& doc = c->doc();
        // Colour and style are set before the click, so the text that the click begins already has
        // them while it is being typed.
        doc.setColor(QColor(255, 59, 48));
        doc.setTextStyle(style);
        doc.setTool(AnnotationTool::text);
        AnnotateCanvasView& canvas = c->canvas();
        // The click is given as an image point and mapped to the view, so it lands at the same
        // place in the picture whatever the page's size and offset.
        const QPoint at = canvas.mapping().toView(QPointF(120, 200)).toPoint();
        QTest::mouseClick(&canvas, Qt::LeftButton, {}, at);
        ASSERT_NE(canvas.textField(), nullptr);
        QTest::keyClicks(canvas.textField(), QStringLiteral("Hello there"));
        QApplication::processEvents();
        // Must be grabbed while the field is still open; Return removes the field, and this state
        // cannot be had again afterwards.
        const QImage editing = canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);

        // Return ends the editing and leaves one annotation. Both are asserted, since the
        // comparison needs a finished text and reads the first annotation.
        QTest::keyClick(canvas.textField(), Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_EQ(canvas.textField(), nullptr);
        ASSERT_EQ(doc.annotations().size(), 1);
        // Clears any selection left on the finished text, so the second grab shows the text alone.
        doc.select(std::nullopt);
        QApplication::processEvents();
        const QImage done = canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);

        const Annotation& text = doc.annotations().first();
        // The text's rectangle is mapped to the view, rounded outward and widened by 12 on each
        // side, so that a plate or outline reaching past the letters is compared too.
        const QRect box = canvas.mapping()
                              .toView(AnnotationText::textRect(text))
                              .toAlignedRect()
                              .adjusted(-12, -12, 12, 12);
        QImage marked = editing;
        // The finished grab is cut to the box while the editing grab stays whole, so the box's
        // corner tells where the cut piece belongs. The limit below is four pixels per row of the
        // caret: a height of 24 allows 96.
        const int stray =
            PixelMatch::strayPixels(editing, done.copy(box), box.topLeft(), {}, &marked);
        dump(editing.copy(box), QStringLiteral("text-editing-%1").arg(int(style)));
        dump(marked.copy(box), QStringLiteral("text-editing-stray-%1").arg(int(style)));
        // The insertion point is the only thing the finished text does not show.
        EXPECT_LE(stray, 4 * int(AnnotationText::caretRect(text, 0).height()))
            << "style " << int(style);
        doc.setExportedCurrentState(true);
        c->window().close();
        QApplication::processEvents();
    }
}

TEST_F(EditorDrawingTest, ACropKeepsTheSizeItsLabelShows) {
    const struct {
        QSize window;
        double imageScale;
        QPointF from, to; // view points, relative to the page's corner
    } cases[] = {
        {{1180, 700}, 1, {37, 21}, {795, 436}},   {{1300, 760}, 1, {12.5, 40}, {611, 377}},
        {{1111, 640}, 1, {100, 100}, {601, 333}}, {{1180, 700}, 2, {37, 21}, {795, 436}},
        {{1500, 900}, 2, {51, 33}, {402, 287}},   {{1099, 611}, 2, {80, 16}, {620, 300}},
    };
    for (const auto& row : cases) {
        // The picture measures 1400 × 900 points at either scale; at scale 2 that takes 2800 ×
        // 1800 pixels.
        const QImage image = busyImage(int(1400 * row.imageScale), int(900 * row.imageScale));
        AnnotateWindowController* c =
            AnnotateWindowController::open(editor(), ScreenImage{image, row.imageScale});
        c->window().resize(row.window);
        QApplication::processEvents();
        AnnotateDocument& doc = c->doc();
        AnnotateCanvasView& canvas = c->canvas();
        doc.setTool(AnnotationTool::crop);
        const QPointF page = canvas.mapping().fitRect().topLeft();
        // The page's corner may be fractional, and the pointer events take whole points, so the
        // sum is rounded once here and both ends stay fixed for the drag.
        const QPoint a = (page + row.from).toPoint(), b = (page + row.to).toPoint();
        QTest::mousePress(&canvas, Qt::LeftButton, {}, a);
        // Multiplying before dividing makes the last move land exactly on b. For a drag of 758 ×
        // 415 the first move is at 190 × 104, rounded, and the fourth at 758 × 415.
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(&canvas, a + (b - a) * i / 4);
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, b);
        ASSERT_TRUE(canvas.state().cropRect);
        const QString label = AnnotateCanvasPainter::cropLabel(*canvas.state().cropRect);
        // Reads just the leading width and height; anything the label adds after them is ignored.
        const auto size = QRegularExpression(QStringLiteral("^(\\d+) × (\\d+)")).match(label);
        ASSERT_TRUE(size.hasMatch()) << label.toStdString();
        // Read before the crop, which changes the image and with it the mapping; the failure
        // message should give the scale at which the drag was made.
        const double viewScale = canvas.mapping().viewScale();
        canvas.applyCrop();
        const QSize pixels = doc.base().image.size();
        // The label counts points and the image pixels: "500 × 300" at scale 2 must cut 1000 ×
        // 600. Twice a whole number is even, so a cut with an odd pixel width fails at scale 2.
        EXPECT_EQ(pixels, QSize(int(size.captured(1).toInt() * row.imageScale),
                                int(size.captured(2).toInt() * row.imageScale)))
            << "scale " << viewScale << ", label " << label.toStdString() << ", cut "
            << pixels.width() << "×" << pixels.height();
        doc.setExportedCurrentState(true);
        c->window().close();
        QApplication::processEvents();
    }
}

} // namespace
