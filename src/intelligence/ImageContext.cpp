/*
 * Turns a screenshot into model input in two steps: get the text, given or recognised, then shrink
 * the picture on a worker thread. promptText later words the text part for a request.
 */
#include "intelligence/ImageContext.h"

#include "ocr/TextRecognizer.h"
#include "platform/ocr/BarcodeReader.h"

#include <QtConcurrent>
#include <cmath>

QFuture<ImageContext> ImageContext::make(const QImage& image, std::optional<QString> ocrText,
                                         TextEngine& engine, const BarcodeReader& codes) {
    // The failure handler sits on the recognition branch, so a failed recognition still yields a
    // context, with empty text.
    QFuture<QString> text =
        ocrText ? QtFuture::makeReadyFuture(*ocrText)
                : TextRecognizer::recognize(image, engine, codes)
                      .then(QtFuture::Launch::Sync,
                            [](const RecognitionResult& result) { return result.text; })
                      .onFailed([] { return QString(); });
    return text.then(QtFuture::Launch::Async, [image](const QString& recognised) {
        ImageContext context;
        context.ocrText = recognised;
        context.image = downscaled(image, kMaxPictureSide);
        return context;
    });
}

QString ImageContext::promptText() const {
    QString prompt;
    const QString text = ocrText.trimmed();
    if (!text.isEmpty()) {
        prompt += QStringLiteral("Text visible in the screenshot:\n\"\"\"\n");
        // Limits UTF-16 units, after trimming, so leading blank space doesn't use up the
        // allowance.
        prompt += text.left(kMaxPromptText) + QLatin1Char('\n');
        prompt += QStringLiteral("\"\"\"\n");
    } else {
        prompt += QStringLiteral("No readable text was found.\n");
    }
    if (!labels.isEmpty())
        prompt += QStringLiteral("Detected content: ") + labels.join(QStringLiteral(", ")) +
                  QLatin1Char('\n');
    return prompt;
}

QImage ImageContext::downscaled(const QImage& image, int maxSide) {
    const int longer = std::max(image.width(), image.height());
    if (longer <= maxSide)
        return image;
    // With a limit of 1280, 2560 × 1600 gives a factor of 0.5 and 1280 × 800. A strip of 4000 × 2
    // would get a height of 0.64, cut to 0, and is returned unscaled.
    const double s = double(maxSide) / longer;
    const int width = int(image.width() * s);
    const int height = int(image.height() * s);
    if (width <= 0 || height <= 0)
        return image;
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
