/*
 * Checks automatic redaction from finding sensitive spots to covering them. The document tests
 * hand ready-made detectors to autoRedact() and look at the resulting annotations, undo steps and
 * future. The detection tests run SensitiveDetector::detect() over fake engines, and finally over
 * the real ones. Findings carry rectangles as fractions of the picture, which the document turns
 * into points, that is pixels divided by the scale, and widens by a margin. Each future is settled
 * before its result is read.
 */
#include "annotate/document/AnnotateDocument.h"
#include "annotate/document/RedactionCells.h"
#include "core/UserError.h"
#include "intelligence/SensitiveDetector.h"
#include "platform/faces/FaceFinder.h"
#include "platform/ocr/TextEngine.h"
#include "support/TestDocumentServices.h"

#include <QPainter>
#include <QPromise>
#include <QTest>
#include <gtest/gtest.h>

using SensitiveDetector::Finding;
using SensitiveDetector::Kind;

namespace {

ScreenImage whitePage(QSize pixels = {400, 200}, double scale = 2) {
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return ScreenImage{image, scale};
}

// A failed future counts as finished too; result() then throws, which is how the failure tests
// tell the two apart. The event loop runs during the wait.
template <typename T> void settle(const QFuture<T>& future) {
    QTRY_VERIFY_WITH_TIMEOUT(future.isFinished(), 15000);
}

// A detector that answers when the test says so, and counts the pictures it was given.
struct HeldDetector {
    // Both lists grow by one on each scan, so index i means the same scan in scanned, in pending
    // and in answer().
    QList<QImage> scanned;
    QList<std::shared_ptr<QPromise<QList<Finding>>>> pending;

    SensitiveDetector::Detector detector() {
        // Captures this, so the HeldDetector must outlive every use of the detector it hands out.
        return [this](const QImage& image, const QSet<Kind>&) {
            scanned << image;
            // A QPromise can be moved but not copied, so a shared pointer lets the list keep it
            // until the test answers.
            auto promise = std::make_shared<QPromise<QList<Finding>>>();
            promise->start();
            pending << promise;
            return promise->future();
        };
    }
    void answer(int i, const QList<Finding>& findings) {
        // The result has to be in place before finish(), which completes the future and lets
        // whatever waits on it go on.
        pending[i]->addResult(findings);
        pending[i]->finish();
    }
};

// Ignores the picture and the kinds asked for: each call gives the same findings, captured by
// value so they outlive the argument.
SensitiveDetector::Detector answering(QList<Finding> findings) {
    return [findings](const QImage&, const QSet<Kind>&) {
        return QtFuture::makeReadyFuture(QList<Finding>(findings));
    };
}

// One finding of each sort the document treats differently or that lacks text: a face has a place
// but nothing to read.
const QList<Finding> kThree{
    {Kind::email, QRectF(0.1, 0.1, 0.2, 0.1), "a@b.io"},
    {Kind::card, QRectF(0.1, 0.5, 0.5, 0.1), "4242 4242 4242 4242"},
    {Kind::face, QRectF(0.7, 0.2, 0.2, 0.4), std::nullopt},
};

} // namespace

TEST(AutoRedact, CoversEveryFindingAsOneUndoStep) {
    TestDocumentServices own;
    AnnotateDocument document(whitePage(), *own.defaults, own.pictures); // 200 × 100 points
    // An annotation made beforehand shows that the findings are added after existing ones and that
    // undo takes back the redaction alone.
    Annotation arrow;
    arrow.tool = AnnotationTool::arrow;
    arrow.end = QPointF(10, 10);
    document.add(arrow);
    const int undoSteps = document.history().undoCount();

    // Only emails are asked for, yet all three findings get covered: choosing by kind is the
    // detector's work, not the document's.
    const auto findings = document.autoRedact({Kind::email}, answering(kThree));
    settle(findings);
    EXPECT_EQ(findings.result(), kThree);
    ASSERT_EQ(document.annotations().size(), 4);
    EXPECT_EQ(document.annotations()[0].tool, AnnotationTool::arrow);
    const Annotation& email = document.annotations()[1];
    EXPECT_EQ(email.tool, AnnotationTool::pixelate);
    // (20, 10, 40, 10) points, grown by 3 at the sides and 2 at top and bottom.
    EXPECT_EQ(email.start, QPointF(17, 8));
    // The right and bottom edges grow as well: 20 + 40 + 3 = 63 and 10 + 10 + 2 = 22.
    EXPECT_EQ(email.end, QPointF(63, 22));
    EXPECT_EQ(email.lineWidth, 0);
    EXPECT_EQ(email.color.alpha(), 0);
    EXPECT_FALSE(email.hasImage());
    EXPECT_TRUE(document.annotations()[2].hasImage()); // card: detail-free cells
    EXPECT_FALSE(document.annotations()[3].hasImage());
    // Three annotations, one step: a single undo must not leave part of the findings uncovered and
    // part covered.
    EXPECT_EQ(document.history().undoCount(), undoSteps + 1);

    document.undo();
    ASSERT_EQ(document.annotations().size(), 1);
    EXPECT_EQ(document.annotations()[0].tool, AnnotationTool::arrow);
}

TEST(AutoRedact, NothingFoundLeavesTheDocumentAlone) {
    TestDocumentServices own;
    AnnotateDocument document(whitePage(), *own.defaults, own.pictures);
    const auto findings = document.autoRedact({Kind::email}, answering({}));
    settle(findings);
    EXPECT_TRUE(findings.result().isEmpty());
    EXPECT_TRUE(document.annotations().isEmpty());
    // An empty result must not leave an empty undo step behind.
    EXPECT_FALSE(document.canUndo());
    EXPECT_FALSE(document.hasChanges());
}

TEST(AutoRedact, ABaseReplacedDuringDetectionIsScannedAgain) {
    TestDocumentServices own;
    AnnotateDocument document(whitePage({400, 200}), *own.defaults, own.pictures);
    HeldDetector held;
    const auto findings = document.autoRedact({Kind::email}, held.detector());
    // The detector is called within autoRedact() itself, before any event loop runs.
    ASSERT_EQ(held.pending.size(), 1);
    // The user crops while the first scan runs: its findings belong to the old picture.
    ASSERT_TRUE(document.crop(QRectF(0, 0, 100, 50)));
    held.answer(0, kThree);
    // The new scan may start from the event loop, so its arrival is waited for.
    QTRY_COMPARE(held.pending.size(), 2);
    EXPECT_EQ(held.scanned[1].size(), QSize(200, 100));
    EXPECT_TRUE(document.annotations().isEmpty());

    const QList<Finding> onCrop{{Kind::email, QRectF(0.5, 0.5, 0.25, 0.25), "a@b.io"}};
    held.answer(1, onCrop);
    settle(findings);
    // The future from the one call to autoRedact() stays open across both scans and ends with the
    // second scan's findings.
    EXPECT_EQ(findings.result(), onCrop);
    ASSERT_EQ(document.annotations().size(), 1);
    // On the cropped page of 100 × 50 points, 0.5 gives x = 50 and y = 25, before the margin of 3
    // and 2 is taken off.
    EXPECT_EQ(document.annotations()[0].start, QPointF(50 - 3, 25 - 2));
}

TEST(AutoRedact, ADetectionFailureIsAFailure) {
    TestDocumentServices own;
    AnnotateDocument document(whitePage(), *own.defaults, own.pictures);
    const auto findings = document.autoRedact(
        {Kind::email}, [](const QImage&, const QSet<Kind>&) -> QFuture<QList<Finding>> {
            // The error travels inside the future instead of being thrown by the call, and
            // result() throws it again in the test.
            return QtFuture::makeExceptionalFuture<QList<Finding>>(
                std::make_exception_ptr(UserError("no engine")));
        });
    settle(findings);
    EXPECT_THROW(findings.result(), UserError);
    EXPECT_TRUE(document.annotations().isEmpty());
    EXPECT_FALSE(document.canUndo());
}

TEST(RedactionCells, CarryNothingOfTheCoveredText) {
    // Two pages that differ only in the digits under the rectangle give the same cells.
    const auto pageWith = [](const QString& digits) {
        ScreenImage page = whitePage({600, 120}, 2);
        page.image.fill(QColor(200, 200, 200)); // grey, so the grain shows
        QPainter painter(&page.image);
        // Lets the text be placed in points, the same units as the box below.
        painter.scale(2, 2);
        QFont font;
        font.setPixelSize(18);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(20, 36), digits);
        return page;
    };
    // Starts left of the digits and reaches above and below their baseline at y = 36, so the ink
    // that differs between the pages lies under it.
    const QRectF box(15, 15, 250, 30);
    const QImage a = RedactionCells::make(pageWith("4242 4242 4242 4242"), box);
    const QImage b = RedactionCells::make(pageWith("5555 5555 5555 4444"), box);
    // 250 × 30 points at scale 2.
    ASSERT_EQ(a.size(), QSize(500, 60));
    // Compared pixel by pixel: if any cell were averaged from what it covers, the different digits
    // would show up here.
    EXPECT_EQ(a, b);
    // They still look pixelated: the grain varies from cell to cell.
    EXPECT_NE(a.pixel(0, 0), a.pixel(30, 0));
    // An empty rectangle gives a null image, not an error.
    EXPECT_TRUE(RedactionCells::make(whitePage(), QRectF()).isNull());
}

TEST(RedactionCells, DrawnInPlaceOfThePixelatedBase) {
    // At scale 1, points and pixels are the same, so the box is (50, 25, 100, 50) before the
    // margin and the pixel (100, 50) is its centre.
    ScreenImage page = whitePage({200, 100}, 1);
    page.image.fill(Qt::black);
    TestDocumentServices own;
    AnnotateDocument document(page, *own.defaults, own.pictures);
    const auto findings = document.autoRedact(
        {Kind::card}, answering({{Kind::card, QRectF(0.25, 0.25, 0.5, 0.5), "x"}}));
    settle(findings);
    const QImage flat = document.flattened().image;
    // Black all round the box, so the cells are near-black grain, and nothing outside changed.
    EXPECT_LT(qGray(flat.pixel(100, 50)), 90);
    EXPECT_EQ(flat.pixel(5, 5), QColor(Qt::black).rgba());
}

// ---- detection over fake engines

namespace {

// Answers at once with the lines set by the test, whatever the picture, or with a failed future
// when fail is set.
class FakeText : public TextEngine {
public:
    QList<TextLine> lines;
    bool fail = false;
    QFuture<QList<TextLine>> recognize(const QImage&, TextRecognitionLevel level) override {
        lastLevel = level;
        if (fail)
            return QtFuture::makeExceptionalFuture<QList<TextLine>>(
                std::make_exception_ptr(UserError("no language data")));
        return QtFuture::makeReadyFuture(lines);
    }
    void warmUp() override {}
    void shutDown() override {}
    // Starts at a level the detector should not use, so seeing literal later proves that it was
    // asked for.
    TextRecognitionLevel lastLevel = TextRecognitionLevel::fast;
};

class FakeFaces : public FaceFinder {
public:
    QList<QRect> faces;
    // Counted because the face search should not run at all unless faces are among the kinds.
    int calls = 0;
    QList<QRect> findFaces(const QImage&) override {
        ++calls;
        return faces;
    }
};

// A line whose every character is 10 × 20 pixels wide, starting at x = 0, y = 40.
TextLine line(const QString& text) {
    TextLine l{text, QRectF(0, 40, 10 * text.size(), 20), {}};
    // One box for each character, so a match at some index in the text finds its boxes at the same
    // index.
    for (qsizetype i = 0; i < text.size(); ++i)
        l.characterBoxes << QRectF(10 * i, 40, 10, 20);
    return l;
}

} // namespace

TEST(SensitiveDetection, TextFindingsFromCharacterBoxes) {
    FakeText text;
    FakeFaces faces;
    text.lines = {line("mail a@b.io"), line("password: abcd")};
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    const auto found =
        SensitiveDetector::detect(image, {Kind::email, Kind::secret}, {&text, &faces});
    settle(found);
    EXPECT_EQ(text.lastLevel, TextRecognitionLevel::literal);
    EXPECT_EQ(faces.calls, 0); // faces only when asked for
    EXPECT_EQ(found.result(), (QList<Finding>{{Kind::email, QRectF(0.25, 0.4, 0.3, 0.2), "a@b.io"},
                                              {Kind::secret, QRectF(0.5, 0.4, 0.2, 0.2), "abcd"}}));
}

TEST(SensitiveDetection, FacesComeAfterTextAndStayInsideTheImage) {
    FakeText text;
    FakeFaces faces;
    text.lines = {line("a@b.io")};
    // One face touches the corner, where growing would leave the picture; the other has room on
    // all sides.
    faces.faces = {QRect(0, 0, 50, 50), QRect(100, 25, 50, 50)};
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    const auto found = SensitiveDetector::detect(image, {Kind::email, Kind::face}, {&text, &faces});
    settle(found);
    const QList<Finding> list = found.result();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].kind, Kind::email);
    // At the border: grown, then clamped to the picture.
    EXPECT_EQ(list[1], (Finding{Kind::face, QRectF(0, 0, 0.26, 0.515), std::nullopt}));
    // The second face grows by 2 pixels at each side and 1.5 at top and bottom: x = 98 / 200 =
    // 0.49, width 54 / 200 = 0.27, y = 23.5 / 100 and height 53 / 100.
    EXPECT_NEAR(list[2].rect.x(), 0.49, 1e-9);
    EXPECT_NEAR(list[2].rect.width(), 0.27, 1e-9);
    EXPECT_NEAR(list[2].rect.y(), 0.235, 1e-9);
    EXPECT_NEAR(list[2].rect.height(), 0.53, 1e-9);
}

TEST(SensitiveDetection, ARecognitionFailureIsAFailure) {
    FakeText text;
    FakeFaces faces;
    text.fail = true;
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    const auto found = SensitiveDetector::detect(image, {Kind::email}, {&text, &faces});
    settle(found);
    // A failed reading must not pass for "nothing found", which would leave sensitive text
    // uncovered without a word.
    EXPECT_THROW(found.result(), UserError);
}

TEST(SensitiveDetection, LinesWithoutBoxesAreSkipped) {
    FakeText text;
    FakeFaces faces;
    // The same address is found when its characters have boxes. Without them there is no telling
    // where in the line it stands.
    text.lines = {TextLine{"a@b.io", QRectF(0, 0, 60, 20), {}}};
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    const auto found = SensitiveDetector::detect(image, {Kind::email}, {&text, &faces});
    settle(found);
    EXPECT_TRUE(found.result().isEmpty());
}

TEST(SensitiveDetection, RealEnginesFindACardNumberInAPicture) {
    QImage image(900, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font("DejaVu Sans");
    font.setPixelSize(32);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QString label = "Card: ";
    const QString digits = "4242 4242 4242 4242";
    painter.drawText(QPointF(20, 70), label + digits);
    // Measures where the label ends and the digits end, to have expected edges that don't depend
    // on fixed numbers.
    const QFontMetricsF metrics(font);
    const double digitsLeft = 20 + metrics.horizontalAdvance(label);
    const double digitsRight = 20 + metrics.horizontalAdvance(label + digits);
    // Painting ends before the engines read the image.
    painter.end();
    const std::unique_ptr<TextEngine> text = TextEngine::create();
    const std::unique_ptr<FaceFinder> faces = FaceFinder::create();
    const auto found =
        SensitiveDetector::detect(image, {Kind::card, Kind::face}, {text.get(), faces.get()});
    settle(found);
    const QList<Finding> list = found.result();
    // Exactly one: the label adds no finding, and the face search finds nothing in plain text.
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].kind, Kind::card);
    EXPECT_EQ(list[0].text, digits);
    // The box covers the digits, not the label.
    EXPECT_NEAR(list[0].rect.left() * image.width(), digitsLeft, 8);
    EXPECT_NEAR(list[0].rect.right() * image.width(), digitsRight, 8);
    // The baseline is at y = 70 and the type 32 pixels high, so a box around this line fits
    // between 30 and 80.
    EXPECT_GT(list[0].rect.top() * image.height(), 30);
    EXPECT_LT(list[0].rect.bottom() * image.height(), 80);
}
