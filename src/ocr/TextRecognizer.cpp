/*
 * Runs the text engine, with a barcode read beside it in recognize(), and turns what they find
 * into one future.
 */
#include "ocr/TextRecognizer.h"

#include "platform/ocr/BarcodeReader.h"

#include <QtConcurrent>

namespace TextRecognizer {

RecognitionResult makeResult(const QList<TextLine>& lines, const QStringList& payloads) {
    RecognitionResult result;
    QStringList texts;
    for (const TextLine& line : lines)
        texts << line.text;
    result.text = texts.join(u'\n');
    for (const QString& payload : payloads)
        if (!result.barcodes.contains(payload))
            result.barcodes << payload;
    return result;
}

// An empty size returns a null rectangle before any division by zero. In a 200 × 100 image, a box
// at (20, 10) sized 50 × 20 has its bottom at 30, giving x 0.1, y 0.7, width 0.25, height 0.2.
QRectF normalisedLowerLeft(const QRectF& box, const QSize& imageSize) {
    if (imageSize.isEmpty())
        return {};
    const double w = imageSize.width(), h = imageSize.height();
    return QRectF(box.x() / w, 1.0 - box.bottom() / h, box.width() / w, box.height() / h);
}

QFuture<RecognitionResult> recognize(const QImage& image, TextEngine& text,
                                     const BarcodeReader& codes) {
    // Codes are read on the shared pool while the text engine works on its own workers.
    QFuture<QStringList> payloads =
        QtConcurrent::run([image, &codes] { return codes.read(image); });
    // A failed text future skips this continuation and passes its exception on.
    return text.recognize(image, TextRecognitionLevel::accurate)
        .then(QtFuture::Launch::Sync, [payloads](const QList<TextLine>& lines) mutable {
            // Waits for the barcode read if the text was finished first.
            return makeResult(lines, payloads.result());
        });
}

QFuture<QList<QRectF>> lineRects(const QImage& image, TextEngine& text) {
    const QSize size = image.size();
    // The size is captured because the lines carry pixel boxes only. The handler without an
    // argument catches every exception type.
    return text.recognize(image, TextRecognitionLevel::fast)
        .then(QtFuture::Launch::Sync,
              [size](const QList<TextLine>& lines) {
                  QList<QRectF> rects;
                  for (const TextLine& line : lines)
                      rects << normalisedLowerLeft(line.bounds, size);
                  return rects;
              })
        .onFailed([] { return QList<QRectF>(); });
}

} // namespace TextRecognizer
