/*
 * Turns a screen selection into text on the clipboard, in a translation or in an answer to a
 * waiting request. textCapture() chains the area selection, the making of its image and then
 * either translation or recognizeAndCopy(). That second method can also be called with an image at
 * hand; it answers the request through the bridge and lets outcome() decide what is copied and
 * shown. The coordinator's environment supplies the outside effects, and the steps run as future
 * continuations, so the calls return before the work is done.
 */
#include "capture/flow/TextCapture.h"

#include "capture/core/CaptureRun.h"
#include "capture/flow/CaptureCoordinator.h"
#include "capture/flow/CaptureModes.h"
#include "capture/flow/SelectionImage.h"

#include <QJsonObject>
#include <QTextBoundaryFinder>

TextCapture::TextCapture(CaptureCoordinator& coordinator, SelectionImage& selectionImage)
    : QObject(&coordinator)
    , coordinator_(coordinator)
    , selectionImage_(selectionImage) {}

// Every branch of the last continuation leads to run->end(), either directly or through the
// callback given to recognizeAndCopy(). A new branch has to do the same. The closures share
// ownership of the run, which keeps it alive while the selection is pending.
void TextCapture::textCapture(std::shared_ptr<CaptureRun> run, bool translate) {
    coordinator_.environment()
        .select(CaptureModes::overlayConfiguration(*coordinator_.environment().settings,
                                                   SelectionMode::area, false))
        .then(this,
              [this, run](CaptureEnvironment::Selection selection) {
                  return selectionImage_.image(selection.result, selection.snapshots,
                                               CaptureKind::area, false, false);
              })
        .unwrap()
        .then(this, [this, run, translate](QFuture<SelectionImage::Result> done) {
            // Taking the future instead of its value lets this step run when an earlier one threw;
            // resultOrError() then fills the error text.
            QString error;
            const auto image = resultOrError(done, error);
            if (!image) {
                coordinator_.reportCaptureFailure(error, *run);
                return run->end();
            }
            // Two levels of optional: the outer one is empty on failure, the inner one when the
            // user cancelled.
            if (!*image)
                return run->end(); // cancelled
            if (translate) {
                // Translation goes on after the flow and answers nothing.
                coordinator_.environment().translate((*image)->first);
                return run->end();
            }
            recognizeAndCopy((*image)->first, std::nullopt, run->token(), [run](bool answered) {
                if (answered)
                    run->markAnswered();
                run->end();
            });
        });
}

// Counts grapheme clusters, not UTF-16 units: "e" followed by a combining accent has size 2 but
// counts as 1. The finder starts at position 0 and returns -1 past the end, so empty text gives 0.
qsizetype TextCapture::characterCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

// Cuts only between clusters, so an emoji or accented letter is never split. For "ab" and a count
// of 80, the end moves to 1 and 2, then the finder returns -1 and the whole text is kept.
QString TextCapture::firstCharacters(const QString& text, qsizetype count) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        end = next;
    }
    return text.left(end);
}

TextCapture::Outcome TextCapture::outcome(const RecognitionResult& result) {
    if (!result.barcodes.isEmpty()) {
        const QString payload = result.barcodes.front();
        return {payload, QStringLiteral("Copied QR / barcode"), payload, QStringLiteral("qrcode"),
                CaptureMessages::doneSeconds};
    }
    if (!result.text.isEmpty()) {
        // The plural stays for one character too.
        const QString title =
            QStringLiteral("Copied %1 characters").arg(characterCount(result.text));
        // Only this copy for the message loses its line breaks; the clipboard gets the text
        // unchanged.
        QString oneLine = result.text;
        oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return {result.text, title, firstCharacters(oneLine, 80), QStringLiteral("text.viewfinder"),
                CaptureMessages::doneSeconds};
    }
    return {std::nullopt, QStringLiteral("No text found"), QString(), CaptureMessages::warning,
            CaptureMessages::warningSeconds};
}

void TextCapture::recognizeAndCopy(const ScreenImage& image, std::optional<QUuid> historyID,
                                   RequestToken token, std::function<void(bool)> done) {
    const CaptureEnvironment& env = coordinator_.environment();
    env.recognize(image.image)
        .then(this, [this, historyID, token, done](QFuture<RecognitionResult> recognised) {
            const CaptureEnvironment& env = coordinator_.environment();
            QString error;
            const std::optional<RecognitionResult> result = resultOrError(recognised, error);
            if (!result) {
                // The engine failed, not the screen: say so, and tell a waiting caller why.
                env.message(QStringLiteral("Text recognition failed"), error,
                            CaptureMessages::warning, CaptureMessages::warningSeconds);
                env.bridge().fail(error, token);
                // A failure counts as answered too, because the bridge has just been given the
                // error.
                if (done)
                    done(true);
                return;
            }
            // The library item gets the recognised text even when a barcode is what is answered
            // and copied.
            if (historyID && !result->text.isEmpty())
                env.setOCRText(result->text, *historyID);
            // The same preference as in outcome(): the first barcode, else the text. Keep the two
            // in step, or the caller and the clipboard would get different strings. With neither
            // found, the answer is an empty text with status "ok".
            const QString answer =
                result->barcodes.isEmpty() ? result->text : result->barcodes.front();
            env.bridge().finish(QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")},
                                            {QStringLiteral("text"), answer}},
                                token);
            const Outcome said = outcome(*result);
            if (said.copied)
                env.copyText(*said.copied);
            env.message(said.title, said.detail, said.symbol, said.seconds);
            if (done)
                done(true);
        });
}
