/*
 * Answers requests by writing one JSON file for each. begin() fills a single pending slot and
 * returns a token made from its serial; every answer passes through take(), which empties the slot
 * when the token matches, so the first answer counts and a repeated or outdated one gets a
 * finished future with nothing written. The slot is handled on the calling thread, while encoding
 * and writing run as jobs on the bridge's own pool.
 */
#include "shell/CLIBridge.h"

#include "core/AppPaths.h"
#include "core/Prefs.h"
#include "export/ImageExport.h"
#include "shell/URLOutput.h"
#include "util/FileUtil.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QtConcurrent>

namespace {

const QString kStatus = QStringLiteral("status");

QJsonObject errorAnswer(const QString& message) {
    return {{kStatus, "error"}, {"message", message}};
}

// Where and how an answered image is written; read from the preferences on the GUI thread.
struct ImageDestination {
    std::optional<QString> output;
    ImageFormat format = ImageFormat::png; // of the save folder's file; an output's follows it
    QString saveFolder;
};

// With an output no preference is read: the PNG given here only fills the field, as writeImage()
// replaces it with the format that the output check returns.
ImageDestination destinationFor(const std::optional<QString>& output, const Defaults& defaults) {
    if (output)
        return {output, ImageFormat::png, {}};
    return {std::nullopt, Prefs::imageFormat(defaults), Prefs::saveDirectory(defaults)};
}

// The image's answer: written to the output when the output rule allows it (in the format
// its extension names), or saved as "Screenshot <date>" in the save folder in the preferred
// format. Every format goes through the application's one encoder.
QJsonObject writeImage(const ScreenImage& image, const ImageDestination& destination) {
    const auto& [output, preferred, saveFolder] = destination;
    ImageFormat format = preferred;
    if (output) {
        // Checked before encoding, so a refused output is answered with its own problem and no
        // encoding work is done.
        const URLOutput::Checked checked = URLOutput::check(*output);
        if (!checked.format)
            return errorAnswer(checked.problem);
        format = *checked.format;
    }
    const auto data = ImageExport::data(image, format, ImageExport::kQuality);
    if (!data)
        return errorAnswer(ImageExport::EncodeError().message());
    QString error;
    if (output) {
        if (!URLOutput::write(*output, *data, &error))
            return errorAnswer(error);
        return {{kStatus, "ok"}, {"path", *output}};
    }
    const QString base =
        FileUtil::defaultBaseName(QStringLiteral("Screenshot"), QDateTime::currentDateTime());
    QDir().mkpath(saveFolder);
    const auto saved = FileUtil::writeUniquelyNamed(
        saveFolder, base, ImageExport::fileExtension(format), *data, &error);
    if (!saved)
        return errorAnswer(error);
    // The path comes from the write itself, since the name may differ from `base` when that one is
    // taken.
    return {{kStatus, "ok"}, {"path", *saved}};
}

} // namespace

CLIBridge::CLIBridge(QString folder, const Defaults& defaults)
    : folder_(std::move(folder))
    , defaults_(defaults) {
    // A single thread keeps answers in the order they were queued; with more, a small later answer
    // could overtake a large image.
    writer_.setMaxThreadCount(1);
}

CLIBridge::~CLIBridge() {
    // Queued jobs hold `this` and read `folder_`, so all of them finish before the members go. The
    // wait has no time limit.
    writer_.waitForDone();
}

QString CLIBridge::resultsFolder() {
    // The library folder is applicationSupport()/History; answers go beside it.
    return AppPaths::applicationSupport() + QStringLiteral("/cli");
}

bool CLIBridge::isValidRequestID(const QString& id) {
    // The id becomes a file name, so dots and slashes must not match. \A and \z cover the whole
    // text, where $ would let a final newline through. "abc-1234" has 8 characters and passes;
    // "abc-123" has 7 and fails.
    static const QRegularExpression pattern(QStringLiteral("\\A[A-Za-z0-9-]{8,64}\\z"));
    return pattern.match(id).hasMatch();
}

QString CLIBridge::expandedOutputPath(const QString& output) {
    return URLOutput::expanded(output);
}

CLIBridge::Token CLIBridge::begin(const std::optional<QString>& request,
                                  const std::optional<QString>& output) {
    if (!request || !isValidRequestID(*request))
        return {};
    // Raised before use, so the first serial is 1. When request 2 replaces request 1, the token
    // for 1 no longer equals the pending serial and its work answers nothing.
    Pending next{++lastSerial_, *request, std::nullopt};
    if (output)
        next.output = expandedOutputPath(*output);
    pending_ = next;
    return makeToken(next.serial);
}

bool CLIBridge::isPending(Token token) const {
    return !token.isNull() && pending_ && pending_->serial == serialOf(token);
}

std::optional<CLIBridge::Pending> CLIBridge::take(Token token) {
    if (!isPending(token))
        return std::nullopt;
    std::optional<Pending> taken = std::move(pending_);
    // Moving from an optional leaves it holding a value, with the serial intact, so without the
    // reset the same token could answer twice.
    pending_.reset();
    return taken;
}

void CLIBridge::writeAnswer(const QString& id, const QJsonObject& answer) const {
    // Failures to make the folder or write the file are not reported: the request is consumed.
    const QString folder = folder_.isEmpty() ? resultsFolder() : folder_;
    AppPaths::ensurePrivateFolder(folder);
    const QByteArray json = QJsonDocument(answer).toJson(QJsonDocument::Indented);
    FileUtil::writeAtomically(folder + "/" + id + ".json", json, nullptr, 0600);
}

QFuture<void> CLIBridge::finish(const QJsonObject& answer, Token token) {
    const auto request = take(token);
    if (!request)
        return QtFuture::makeReadyFuture();
    // The id and the answer are copied into the job because `request` ends with this function.
    return QtConcurrent::run(&writer_,
                             [this, id = request->id, answer] { writeAnswer(id, answer); });
}

QFuture<void> CLIBridge::complete(const ScreenImage& image, Token token) {
    const auto request = take(token);
    if (!request)
        return QtFuture::makeReadyFuture();
    // The destination is worked out while the lambda is built, on the calling thread, so the
    // worker never reads `defaults_`. The job also holds its own copy of the image object.
    return QtConcurrent::run(&writer_, [this, image, id = request->id,
                                        destination = destinationFor(request->output, defaults_)] {
        writeAnswer(id, writeImage(image, destination));
    });
}

// Only reports a path: the file is neither written nor checked here.
QFuture<void> CLIBridge::complete(const QString& path, const std::optional<QString>& note,
                                  Token token) {
    QJsonObject answer{{kStatus, "ok"}, {"path", path}};
    if (note)
        answer.insert("note", *note);
    return finish(answer, token);
}

QFuture<void> CLIBridge::fail(const QString& message, Token token) {
    return finish(errorAnswer(message), token);
}

QFuture<void> CLIBridge::cancel(Token token) {
    return finish({{kStatus, "cancelled"}}, token);
}
