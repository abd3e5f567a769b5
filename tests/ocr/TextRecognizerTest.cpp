// Text and barcode recognition on images painted by the test itself.
#include "ocr/TextRecognizer.h"
#include "core/FailureMessage.h"
#include "platform/ocr/BarcodeReader.h"
#include "platform/ocr/TesseractEngine.h"
#include "support/RecognitionFixtures.h"

#include <gtest/gtest.h>

using namespace RecognitionFixtures;

namespace {

// Recognition engines of the test's own, unloaded when it ends.
struct Engines {
    // `recognize` hands both engines out by reference, so an `Engines` object has to outlive the
    // futures it returned.
    const std::unique_ptr<TextEngine> text = TextEngine::create();
    const std::unique_ptr<BarcodeReader> codes = BarcodeReader::create();

    QFuture<RecognitionResult> recognize(const QImage& image) {
        return TextRecognizer::recognize(image, *text, *codes);
    }
};

// Waits for the outcome: `result()` blocks until the work has ended and rethrows its failure, so
// the local engines are still loaded for the whole of the recognition.
RecognitionResult recognized(const QImage& image) {
    Engines engines;
    return engines.recognize(image).result();
}

} // namespace

TEST(TextRecognizer, ReadsQRCodeAndTextOfOneImage) {
    QImage image = canvas(QSize(640, 200));
    drawImage(image, qrCode("hello-qr"), QPoint(10, 10));
    drawText(image, {"Invoice total 42 dollars"}, QPoint(200, 60), 24);

    const RecognitionResult result = recognized(image);
    EXPECT_EQ(result.barcodes, QStringList{"hello-qr"});
    EXPECT_EQ(result.text, "Invoice total 42 dollars");
}

TEST(TextRecognizer, KeepsEachPayloadOnceAndDropsBinaryCodes) {
    QImage twice = canvas(QSize(400, 180));
    drawImage(twice, qrCode("hello-qr"), QPoint(10, 10));
    drawImage(twice, qrCode("hello-qr"), QPoint(220, 10));
    EXPECT_EQ(recognized(twice).barcodes, QStringList{"hello-qr"});

    QImage two = canvas(QSize(560, 200));
    drawImage(two, qrCode("first-code"), QPoint(10, 10));
    drawImage(two, code128("SECOND-42"), QPoint(240, 40));
    // The order in which two different codes are reported is not checked. Sorting goes by
    // character code, so the capital S of "SECOND-42" comes before the f of "first-code".
    QStringList payloads = recognized(two).barcodes;
    payloads.sort();
    EXPECT_EQ(payloads, (QStringList{"SECOND-42", "first-code"}));

    // Raw bytes with control characters are data, not text.
    QImage binary = canvas(QSize(220, 220));
    // The length is passed because the payload starts with a NUL, where a plain C string would
    // end: five raw bytes, the seven of " binary" and the literal's closing NUL make 13.
    drawImage(binary, qrCode(QByteArray("\x00\x01\x02\xff\xfe binary", 13)), QPoint(10, 10));
    EXPECT_TRUE(recognized(binary).barcodes.isEmpty());
}

TEST(TextRecognizer, JoinsLinesWithSingleLineFeeds) {
    QImage image = canvas(QSize(520, 220));
    drawText(image, {"Alpha line one", "Bravo line two", "Charlie line three"}, QPoint(20, 20), 22);
    EXPECT_EQ(recognized(image).text, "Alpha line one\nBravo line two\nCharlie line three");
}

TEST(TextRecognizer, EmptyImageGivesEmptyResultNotError) {
    Engines engines;
    const auto future = engines.recognize(canvas(QSize(300, 200)));
    RecognitionResult result;
    // `result()` rethrows an exception stored in the future, so this tells an image without any
    // text from a failed recognition.
    ASSERT_NO_THROW(result = future.result());
    EXPECT_EQ(result, RecognitionResult{});
}

TEST(TextRecognizer, ReadsSmallWhiteTextOnDarkBackground) {
    // Small interface text in a dark theme: read only once upscaled and inverted.
    QImage image = canvas(QSize(360, 70), QColor("#1E1E1E"));
    drawText(image, {"Build succeeded in 12 seconds"}, QPoint(8, 8), 10, QColor("#E6E6E6"));
    drawText(image, {"Open the settings window"}, QPoint(8, 36), 10, Qt::white);
    EXPECT_EQ(recognized(image).text, "Build succeeded in 12 seconds\nOpen the settings window");
}

TEST(TextRecognizer, SeveralRequestsRunAtOnce) {
    // One pair of engines serves all four requests, which are started before the first result is
    // read.
    Engines engines;
    QList<QFuture<RecognitionResult>> futures;
    QStringList expected;
    for (int i = 0; i < 4; ++i) {
        QImage image = canvas(QSize(420, 60));
        expected << QString("Request number %1 done").arg(i + 1);
        drawText(image, {expected.back()}, QPoint(10, 10), 22);
        futures << engines.recognize(image);
    }
    // Futures and expected texts share an index, so the requests may finish in any order.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(futures[i].result().text, expected[i]);
}

TEST(TextRecognizer, LineRectsAreNormalisedWithLowerLeftOrigin) {
    QImage image = canvas(QSize(800, 400));
    drawText(image, {"Top left heading"}, QPoint(8, 4), 24);
    Engines engines;
    const QList<QRectF> rects = TextRecognizer::lineRects(image, *engines.text).result();
    ASSERT_EQ(rects.size(), 1);
    const QRectF r = rects.front();
    // Heights are fractions of the image: with 400 pixels the bounds 0.02 and 0.12 stand for 8 and
    // 48 pixels.
    EXPECT_GT(r.height(), 0.02);
    EXPECT_LT(r.height(), 0.12);
    // `y` is the lower edge of the line. A line from pixel 4 to 32 from the top would have the
    // height 0.07 and y = 1 - 32/400 = 0.92, which is 0.01 away from 1 - 0.07.
    EXPECT_NEAR(r.y(), 1.0 - r.height(), 0.06); // near the top, measured from the bottom
    EXPECT_LT(r.x(), 0.05);
    // A null image gives an empty list, not an error.
    EXPECT_TRUE(TextRecognizer::lineRects(QImage(), *engines.text).result().isEmpty());
}

// Calls the joining step directly, without an engine: the second "b" and the second "a" are
// dropped, and "c" keeps its place after the first two.
TEST(TextRecognizer, MakeResultDeduplicatesInFirstSeenOrder) {
    const QList<TextLine> lines{{"one", {}}, {"two", {}}};
    const RecognitionResult result = TextRecognizer::makeResult(lines, {"b", "a", "b", "c", "a"});
    EXPECT_EQ(result.text, "one\ntwo");
    EXPECT_EQ(result.barcodes, (QStringList{"b", "a", "c"}));
}

TEST(TextRecognizer, ShutDownStopsRunningWorkAndRefusesLaterRequests) {
    TesseractEngine engine(2);
    QImage page = canvas(QSize(1400, 900));
    QStringList lines;
    for (int i = 0; i < 30; ++i)
        lines << QStringLiteral("Line %1 of a page the engine is still reading").arg(i);
    drawText(page, lines, QPoint(20, 10), 18);

    QFuture<QList<TextLine>> running = engine.recognize(page, TextRecognitionLevel::accurate);
    engine.shutDown(); // returns only once every worker has ended
    EXPECT_TRUE(running.isFinished());
    // Stopped mid-page it fails with a reason; a page read before the stop is fine too.
    const auto failure = [](QFuture<QList<TextLine>>& future) {
        try {
            // Waiting rethrows the failure stored in the future, which the handler turns into its
            // message. An empty string therefore means that the request succeeded.
            future.waitForFinished();
        } catch (...) {
            return failureMessage(std::current_exception());
        }
        return QString();
    };
    const QString stopped = failure(running);
    EXPECT_TRUE(stopped.isEmpty() || stopped.contains("quitting")) << stopped.toStdString();

    // A request made after the stop still returns a future, and that future ends with the same
    // reason instead of waiting for workers that are gone.
    QFuture<QList<TextLine>> later = engine.recognize(page, TextRecognitionLevel::fast);
    EXPECT_TRUE(failure(later).contains("quitting"));
    engine.shutDown(); // a second call (and the destructor's) is harmless
}
