#include "shell/CLIBridge.h"

#include "core/AppPaths.h"
#include "core/Defaults.h"
#include "core/Prefs.h"
#include "util/FileUtil.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QtConcurrent>

namespace {

const QString kStatus = QStringLiteral("status");

// PNG, JPEG or HEIC by the output's extension; anything else is PNG.
QByteArray formatForPath(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == "jpg" || ext == "jpeg")
        return "jpeg";
    if (ext == "heic")
        return "heic";
    return "png";
}

// Encodes an image at quality 0.9 (used by JPEG and HEIC); empty when the format can't be
// written.
QByteArray encode(const QImage& image, const QByteArray& format) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(90);
    if (!writer.write(image))
        return {};
    return data;
}

QByteArray formatOf(ImageFormat format) {
    switch (format) {
    case ImageFormat::jpeg:
        return "jpeg";
    case ImageFormat::heic:
        return "heic";
    case ImageFormat::png:
        break;
    }
    return "png";
}

QString extensionOf(const QByteArray& format) {
    return format == "jpeg" ? QStringLiteral("jpg") : QString::fromLatin1(format);
}

QJsonObject errorAnswer(const QString& message) {
    return {{kStatus, "error"}, {"message", message}};
}

// Where and how an answered image is written; read from the preferences on the GUI thread.
struct ImageDestination {
    std::optional<QString> output;
    QByteArray format;
    QString saveFolder;
};

ImageDestination destinationFor(const std::optional<QString>& output) {
    if (output)
        return {output, formatForPath(*output), {}};
    QString folder = Defaults::shared().string(QStringLiteral("saveDirectory"));
    if (folder.isEmpty())
        folder = Prefs::defaultSaveDirectory();
    return {std::nullopt, formatOf(Prefs::imageFormat()), folder};
}

// The image's answer: written to the output, or saved as "Screenshot <date>" in the save
// folder in the preferred format.
QJsonObject writeImage(const QImage& image, const ImageDestination& destination) {
    const auto& [output, format, saveFolder] = destination;
    const QByteArray data = encode(image, format);
    if (data.isEmpty())
        return errorAnswer(QStringLiteral("Could not encode image"));
    QString error;
    if (output) {
        if (!FileUtil::writeAtomically(*output, data, &error))
            return errorAnswer(error);
        return {{kStatus, "ok"}, {"path", *output}};
    }
    const QString base =
        FileUtil::defaultBaseName(QStringLiteral("Screenshot"), QDateTime::currentDateTime());
    QDir().mkpath(saveFolder);
    const auto saved =
        FileUtil::writeUniquelyNamed(saveFolder, base, extensionOf(format), data, &error);
    if (!saved)
        return errorAnswer(error);
    return {{kStatus, "ok"}, {"path", *saved}};
}

} // namespace

CLIBridge::CLIBridge(QString folder)
    : folder_(std::move(folder)) {
    writer_.setMaxThreadCount(1);
}

CLIBridge::~CLIBridge() {
    writer_.waitForDone();
}

QString CLIBridge::resultsFolder() {
    // The library folder is applicationSupport()/History; answers go beside it.
    return AppPaths::applicationSupport() + QStringLiteral("/cli");
}

bool CLIBridge::isValidRequestID(const QString& id) {
    static const QRegularExpression pattern(QStringLiteral("\\A[A-Za-z0-9-]{8,64}\\z"));
    return pattern.match(id).hasMatch();
}

QString CLIBridge::expandedOutputPath(const QString& output) {
    if (output == "~")
        return QDir::homePath();
    if (output.startsWith(QStringLiteral("~/")))
        return QDir::homePath() + output.mid(1);
    return QFileInfo(output).absoluteFilePath();
}

CLIBridge::Token CLIBridge::begin(const std::optional<QString>& request,
                                  const std::optional<QString>& output) {
    if (!request || !isValidRequestID(*request))
        return {};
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
    return QtConcurrent::run(&writer_,
                             [this, id = request->id, answer] { writeAnswer(id, answer); });
}

QFuture<void> CLIBridge::complete(const ScreenImage& image, Token token) {
    const auto request = take(token);
    if (!request)
        return QtFuture::makeReadyFuture();
    return QtConcurrent::run(&writer_, [this, image = image.image, id = request->id,
                                        destination = destinationFor(request->output)] {
        writeAnswer(id, writeImage(image, destination));
    });
}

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
