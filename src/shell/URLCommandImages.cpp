#include "shell/URLCommandImages.h"

#include "annotate/document/AnnotateDocument.h"
#include "core/UserError.h"
#include "export/ImageExport.h"
#include "intelligence/AIService.h"
#include "intelligence/ImageContext.h"
#include "intelligence/IntelligenceActions.h"
#include "ocr/TextRecognizer.h"
#include "shell/URLOutput.h"

#include <QApplication>
#include <QFileInfo>
#include <QJsonObject>
#include <QThread>
#include <QtConcurrent>
#include <functional>
#include <memory>

#include <sys/stat.h>

namespace URLCommandImages {

namespace {

QJsonObject errorAnswer(const QString& message) {
    return {{"status", "error"}, {"message", message}};
}

QJsonObject textAnswer(const QString& text) {
    return {{"status", "ok"}, {"text", text}};
}

QFuture<QJsonObject> ready(const QJsonObject& answer) {
    return QtFuture::makeReadyFuture(QJsonObject(answer));
}

// Reads the file on a worker, then runs `work` on the GUI thread with the image; a file
// that is not a readable image is answered at once.
QFuture<QJsonObject> withImage(const QString& path,
                               std::function<QFuture<QJsonObject>(const ScreenImage&)> work) {
    return ImageExport::loadAsync(path)
        .then(qApp,
              [work = std::move(work)](const std::optional<ScreenImage>& image) {
                  return image ? work(*image) : ready(errorAnswer(kUnreadable));
              })
        .unwrap();
}

// Gives the answer to the bridge; a failure anywhere on the way is answered as an error.
// Work cancelled on the way (its step on the GUI thread was dropped as the application
// quit) is answered "cancelled": a failure handler must never be handed a future that ended
// without a result.
QFuture<void> answer(Replies& replies, QFuture<QJsonObject> work, RequestToken token) {
    return work.onCanceled([] {
                   return QJsonObject{{"status", "cancelled"}};
               })
        .onFailed([](const UserError& error) { return errorAnswer(error.message()); })
        .onFailed([](const std::exception& error) {
            return errorAnswer(QString::fromUtf8(error.what()));
        })
        .then(
            replies.lifetime(),
            [&replies, token](const QJsonObject& answer) { return replies.finish(answer, token); })
        .unwrap();
}

// The output rule of a redacted copy: it never replaces a file (a redacted picture written
// over a photo loses the photo), and it is no more readable than the picture it shows.
URLOutput::Rule redactionRule(const QString& source) {
    URLOutput::Rule rule;
    rule.replaceImages = false;
    struct stat info {};
    if (::stat(QFile::encodeName(source).constData(), &info) == 0)
        rule.sourceMode = info.st_mode & 0777;
    return rule;
}

// Encodes in the format the output's extension names and writes it when the output rule
// allows. Runs on a worker.
QJsonObject writeRedacted(const ScreenImage& image, const QString& output,
                          const URLOutput::Rule& rule, const QString& note) {
    const URLOutput::Checked checked = URLOutput::check(output, rule);
    if (!checked.format)
        return errorAnswer(checked.problem);
    const auto data = ImageExport::data(image, *checked.format, ImageExport::kQuality);
    if (!data)
        return errorAnswer(ImageExport::EncodeError().message());
    QString error;
    if (!URLOutput::write(output, *data, &error, rule))
        return errorAnswer(error);
    return {{"status", "ok"}, {"path", output}, {"note", note}};
}

QFuture<QJsonObject> redacted(const ScreenImage& image, const QString& output,
                              const URLOutput::Rule& rule, Defaults& defaults,
                              const BackgroundPictures& pictures,
                              SensitiveDetector::Engines engines) {
    // A document without a window adds the redactions; it is deleted on the GUI thread
    // whichever thread lets go of it last. While the application object is being destroyed
    // its pending events (which may hold the last reference) are deleted under the event
    // queue's lock: posting one more there would wait for that lock for ever, so the GUI
    // thread deletes the document itself.
    std::shared_ptr<AnnotateDocument> document(
        new AnnotateDocument(image, defaults, pictures), [](AnnotateDocument* d) {
            if (QCoreApplication::closingDown() && QThread::currentThread() == d->thread())
                delete d;
            else
                d->deleteLater();
        });
    return document
        ->autoRedact(SensitiveDetector::enabledKinds(defaults),
                     SensitiveDetector::detectorWith(engines))
        .then(qApp,
              [document, image, output, rule](const QList<SensitiveDetector::Finding>& findings) {
                  const ScreenImage result = findings.isEmpty() ? image : document->flattened();
                  const QString note = redactionNote(findings);
                  return QtConcurrent::run([result, output, rule, note] {
                      return writeRedacted(result, output, rule, note);
                  });
              })
        .unwrap();
}

QFuture<QJsonObject> description(const ScreenImage& image,
                                 const IntelligenceActions::Tools& tools) {
    return tools.ai.checkAvailability()
        .then(qApp,
              [image, tools](bool available) {
                  if (!available)
                      return ready(errorAnswer(tools.ai.statusText()));
                  return ImageContext::make(image.image, std::nullopt, tools.text, tools.codes)
                      .then(qApp,
                            [ai = tools.ai](const ImageContext& context) {
                                return ai.respond(IntelligenceActions::altTextInstructions(),
                                                  IntelligenceActions::altTextPrompt(context),
                                                  context.image);
                            })
                      .unwrap()
                      .then([](const QString& reply) { return textAnswer(reply); });
              })
        .unwrap();
}

QFuture<QJsonObject> recognition(const ScreenImage& image, TextEngine& text,
                                 const BarcodeReader& codes) {
    // A recognition that cannot run answers the empty text.
    return TextRecognizer::recognize(image.image, text, codes)
        .onFailed([] { return RecognitionResult{}; })
        .then([](const RecognitionResult& result) { return textAnswer(recognizedText(result)); });
}

} // namespace

QFuture<void> recognizeFile(Replies& replies, const QString& path, RequestToken token,
                            TextEngine& text, const BarcodeReader& codes) {
    // Only the answer is wanted: without a request waiting for it there is nothing to do.
    if (!replies.isPending(token))
        return QtFuture::makeReadyFuture();
    return answer(replies,
                  withImage(path,
                            [&text, &codes](const ScreenImage& image) {
                                return recognition(image, text, codes);
                            }),
                  token);
}

QFuture<void> redactFile(Replies& replies, const QString& path,
                         const std::optional<QString>& output, RequestToken token,
                         Defaults& defaults, const BackgroundPictures& pictures,
                         SensitiveDetector::Engines engines) {
    const QString target = redactedPath(path, output);
    const URLOutput::Rule rule = redactionRule(path);
    // A destination the output rule refuses is answered before the file is even read.
    if (const URLOutput::Checked checked = URLOutput::check(target, rule); !checked.format)
        return answer(replies, ready(errorAnswer(checked.problem)), token);
    return answer(replies,
                  withImage(path,
                            [target, rule, &defaults, pictures, engines](const ScreenImage& image) {
                                return redacted(image, target, rule, defaults, pictures, engines);
                            }),
                  token);
}

QFuture<void> describeFile(Replies& replies, const QString& path, RequestToken token,
                           const IntelligenceActions::Tools& tools) {
    if (!replies.isPending(token))
        return QtFuture::makeReadyFuture();
    return answer(
        replies,
        withImage(path, [tools](const ScreenImage& image) { return description(image, tools); }),
        token);
}

QString recognizedText(const RecognitionResult& result) {
    if (result.barcodes.isEmpty())
        return result.text;
    return result.barcodes.first() + u'\n' + result.text;
}

QString redactedPath(const QString& source, const std::optional<QString>& output) {
    if (output)
        return URLOutput::expanded(*output);
    const QFileInfo info(source);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(" redacted.png"));
}

QString redactionNote(const QList<SensitiveDetector::Finding>& findings) {
    if (findings.isEmpty())
        return QStringLiteral("nothing sensitive found");
    return QStringLiteral("redacted ") + SensitiveDetector::summary(findings);
}

} // namespace URLCommandImages
