/*
 * Turns an image into encoded bytes and delivers them to the save folder, a chosen path, a drag
 * file or the clipboard. data() is the common encoder; the one exception is the drag file copied
 * from an existing PNG. The asynchronous forms read settings, folder and time on the calling
 * thread and pass copies to a worker, so the worker depends on nothing that may change meanwhile.
 * Failures travel as empty optionals from the encoder and become exceptions in the saving
 * functions, while the drag and panel functions report them as none.
 */
#include "export/ImageExport.h"

#include "core/AppPaths.h"
#include "core/Prefs.h"
#include "core/settings/CapturePrefs.h"
#include "platform/heif/Heif.h"
#include "platform/imaging/PngEncoder.h"
#include "util/FileUtil.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageWriter>
#include <QMimeData>
#include <QtConcurrent>
#include <cmath>

namespace ImageExport {

namespace {

// Where and under which name a default save goes; read from the settings on the calling
// thread so that the worker touches no shared state.
struct SavePlan {
    QString folder;
    QString base;
    ImageFormat format;
};

SavePlan planDefaultSave(const ScreenImage& image, const QString& prefix, const QDateTime& when,
                         const Defaults& defaults) {
    return {Prefs::saveDirectory(defaults), defaultBaseName(image, prefix, when, defaults),
            Prefs::imageFormat(defaults)};
}

// Writes encoded bytes under the plan's name; throws like executeSave.
QString writePlanned(const SavePlan& plan, const std::optional<QByteArray>& bytes) {
    // The folder comes before the check of the bytes, so if both fail the caller hears about the
    // folder. mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(plan.folder))
        throw UserError(QStringLiteral("Could not create the folder %1").arg(plan.folder));
    if (!bytes)
        throw EncodeError();
    QString why;
    const auto path = FileUtil::writeUniquelyNamed(plan.folder, plan.base,
                                                   fileExtension(plan.format), *bytes, &why);
    if (!path)
        throw UserError(why);
    return *path;
}

QString executeSave(const ScreenImage& image, const SavePlan& plan) {
    return writePlanned(plan, data(image, plan.format, kQuality));
}

// A name in `folder` that no file has yet: "base.ext", "base (2).ext", …
QString freeName(const QString& folder, const QString& base, const QString& ext) {
    // With "base.ext" and "base (2).ext" taken, n = 3 gives the answer. Nothing is reserved: the
    // name is only a proposal for the dialog, and another program may take it meanwhile. At n =
    // 10000 the name is returned even if taken, which bounds the loop.
    for (int n = 1;; ++n) {
        const QString name = FileUtil::numberedName(base, ext, n);
        if (!QFileInfo::exists(QDir(folder).filePath(name)) || n >= 10000)
            return name;
    }
}

QString nameFilter(ImageFormat format) {
    switch (format) {
    case ImageFormat::png:
        return QStringLiteral("PNG image (*.png)");
    case ImageFormat::jpeg:
        return QStringLiteral("JPEG image (*.jpg *.jpeg)");
    case ImageFormat::heic:
        return QStringLiteral("HEIC image (*.heic *.heif)");
    }
    return {};
}

} // namespace

QString fileExtension(ImageFormat format) {
    switch (format) {
    case ImageFormat::png:
        return QStringLiteral("png");
    case ImageFormat::jpeg:
        return QStringLiteral("jpg");
    case ImageFormat::heic:
        return QStringLiteral("heic");
    }
    return QStringLiteral("png");
}

std::optional<ImageFormat> formatForExtension(const QString& extension) {
    const QString e = extension.toLower();
    if (e == QLatin1String("png"))
        return ImageFormat::png;
    if (e == QLatin1String("jpg") || e == QLatin1String("jpeg") || e == QLatin1String("jpe"))
        return ImageFormat::jpeg;
    if (e == QLatin1String("heic") || e == QLatin1String("heif"))
        return ImageFormat::heic;
    // An unknown extension is not an error: targetFor takes it as a sign to append one.
    return std::nullopt;
}

std::optional<QByteArray> data(const ScreenImage& image, ImageFormat format, double quality) {
    if (image.isNull())
        return std::nullopt;
    // A scale that is zero, negative, infinite or not a number counts as 1, so the resolution
    // written is always a usable one.
    const double scale = std::isfinite(image.scale) && image.scale > 0 ? image.scale : 1.0;
    const double dpi = 72 * scale;
    if (format == ImageFormat::heic)
        return Heif::encode(image.image, quality, dpi);
    // PNG and QImage count dots per metre, and an inch is 0.0254 m: scale 2 gives 144 dpi, 144 /
    // 0.0254 = 5669.3, stored as 5669.
    const int dotsPerMeter = int(std::lround(dpi / 0.0254));
    // Screenshots take the fast parallel encoder; other bit depths and images with text
    // entries keep Qt's writer.
    if (format == ImageFormat::png && PngEncoder::supports(image.image))
        return PngEncoder::encode(image.image, dotsPerMeter, dotsPerMeter);
    // QImage shares its pixels until one side changes, so setting the resolution on this copy
    // leaves the caller's image as it was.
    QImage copy = image.image;
    copy.setDotsPerMeterX(dotsPerMeter);
    copy.setDotsPerMeterY(dotsPerMeter);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format == ImageFormat::png ? "png" : "jpeg");
    // Qt's PNG writer reads a quality as a compression level (90 makes files ten times
    // larger), so PNG gets none.
    if (format == ImageFormat::jpeg)
        writer.setQuality(int(std::lround(std::clamp(quality, 0.0, 1.0) * 100)));
    // The caller gets none instead of partly written bytes.
    if (!writer.write(copy))
        return std::nullopt;
    return bytes;
}

// The image is captured by value, so the caller may drop or change its own while the worker
// encodes.
EncodedPng pngAsync(const ScreenImage& image) {
    return EncodedPng(
        QtConcurrent::run([image] { return data(image, ImageFormat::png, kQuality); }));
}

QString defaultBaseName(const ScreenImage& image, const QString& prefix, const QDateTime& when,
                        const Defaults& defaults) {
    QString base = FileUtil::defaultBaseName(prefix, when);
    // Scale 2 adds "@2x", 2.5 also "@2x", and 1 adds nothing. The finite test matters because
    // infinity is above 1 but has no integer value to convert to.
    if (CapturePrefs::retinaSuffix.value(defaults) && image.scale > 1 && std::isfinite(image.scale))
        base += QStringLiteral("@%1x").arg(qint64(image.scale));
    return base;
}

QString saveToDefaultLocation(const ScreenImage& image, const QString& prefix,
                              const Defaults& defaults, const QDateTime& when) {
    return executeSave(image, planDefaultSave(image, prefix, when, defaults));
}

QFuture<QString> saveToDefaultLocationAsync(const ScreenImage& image, const QString& prefix,
                                            const Defaults& defaults) {
    // The name carries the moment of the call, not the later one at which a worker gets round to
    // the file.
    const SavePlan plan = planDefaultSave(image, prefix, QDateTime::currentDateTime(), defaults);
    return QtConcurrent::run([image, plan] { return executeSave(image, plan); });
}

QFuture<QString> saveToDefaultLocationAsync(const ScreenImage& image, const QString& prefix,
                                            const EncodedPng& png, const Defaults& defaults) {
    const SavePlan plan = planDefaultSave(image, prefix, QDateTime::currentDateTime(), defaults);
    // The PNG bytes are of no use for another format, so the image itself is encoded and `png` is
    // not waited for.
    if (plan.format != ImageFormat::png)
        return QtConcurrent::run([image, plan] { return executeSave(image, plan); });
    // Async launch puts the file write on a pool thread; without it, a future that is already done
    // would run the write right here on the caller's thread. What writePlanned throws ends up in
    // the returned future.
    return png.future().then(
        QtFuture::Launch::Async,
        [plan](const std::optional<QByteArray>& bytes) { return writePlanned(plan, bytes); });
}

Target targetFor(const QString& path, ImageFormat preferred) {
    // Only the part after the last dot counts. "shot.v2" with PNG preferred has the unknown suffix
    // "v2" and becomes "shot.v2.png" with the flag set; "shot.JPG" keeps its path and is written
    // as JPEG whatever is preferred.
    if (const auto format = formatForExtension(QFileInfo(path).suffix()))
        return {path, *format, false};
    return {path + '.' + fileExtension(preferred), preferred, true};
}

QString writeTo(const ScreenImage& image, const QString& path, ImageFormat preferred) {
    const Target target = targetFor(path, preferred);
    const auto bytes = data(image, target.format, kQuality);
    if (!bytes)
        throw EncodeError();
    QString why;
    if (target.extensionAppended) {
        // The user never saw this name: never replace a file that happens to have it.
        const QFileInfo chosen(path);
        // The full file name serves as the base, so "shot.v2" keeps its ".v2". The result may be
        // numbered and so differ from target.path, which is why the written path is returned.
        const auto written = FileUtil::writeUniquelyNamed(
            chosen.absolutePath(), chosen.fileName(), fileExtension(target.format), *bytes, &why);
        if (!written)
            throw UserError(why);
        return *written;
    }
    if (!FileUtil::writeAtomically(target.path, *bytes, &why))
        throw UserError(why);
    return target.path;
}

QFuture<std::optional<QString>> saveWithPanel(const ScreenImage& image, const Defaults& defaults,
                                              const QString& suggestedName, QWidget* parent) {
    const ImageFormat preferred = Prefs::imageFormat(defaults);
    const QString folder = Prefs::saveDirectory(defaults);
    // A suggested name is used as it is; only the default name is tested for being free.
    const QString name = !suggestedName.isEmpty()
                             ? suggestedName
                             : freeName(folder,
                                        defaultBaseName(image, QStringLiteral("Screenshot"),
                                                        QDateTime::currentDateTime(), defaults),
                                        fileExtension(preferred));
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(nameFilter(preferred));
    dialog.setDirectory(folder);
    dialog.selectFile(name);
    dialog.raise();
    dialog.activateWindow();
    // exec() runs the dialog in its own event loop and returns when it closes, so this function
    // belongs on the GUI thread and only the writing goes to a worker.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QtFuture::makeReadyFuture(std::optional<QString>());
    const QString chosen = dialog.selectedFiles().first();
    return QtConcurrent::run([image, chosen, preferred]() -> std::optional<QString> {
        // EncodeError derives from UserError, so a failed encoding ends here as none too.
        try {
            return writeTo(image, chosen, preferred);
        } catch (const UserError&) {
            return std::nullopt;
        }
    });
}

QString dragFolder() {
    return AppPaths::runtimeSubfolder(QStringLiteral("VistrelDrag"));
}

namespace {
// Shared by the synchronous and the asynchronous form. The file may be read and written by its
// owner only, and the reason for a failed write is dropped, as callers learn just that there is no
// file.
std::optional<QString> writeDragFile(const ScreenImage& image, const QString& folder,
                                     const QString& base) {
    const auto bytes = data(image, ImageFormat::png, kQuality);
    if (!bytes || folder.isEmpty())
        return std::nullopt;
    return FileUtil::writeUniquelyNamed(folder, base, QStringLiteral("png"), *bytes, nullptr, 0600);
}
} // namespace

std::optional<QString> temporaryFile(const ScreenImage& image, const QString& name,
                                     const Defaults& defaults, const QDateTime& when) {
    return writeDragFile(image, dragFolder(), defaultBaseName(image, name, when, defaults));
}

QFuture<std::optional<QString>> temporaryFileAsync(const ScreenImage& image, const QString& name,
                                                   const Defaults& defaults) {
    const QString folder = dragFolder();
    const QString base = defaultBaseName(image, name, QDateTime::currentDateTime(), defaults);
    return QtConcurrent::run([image, folder, base] { return writeDragFile(image, folder, base); });
}

QFuture<std::optional<QString>> temporaryFileAsync(const QString& png, double scale,
                                                   const QString& name, const Defaults& defaults) {
    const QString folder = dragFolder();
    // The name depends only on the scale, so a null picture stands in and the PNG need not be
    // decoded.
    const QString base =
        defaultBaseName(ScreenImage{QImage(), scale}, name, QDateTime::currentDateTime(), defaults);
    return QtConcurrent::run([png, folder, base]() -> std::optional<QString> {
        QFile file(png);
        if (folder.isEmpty() || !file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return FileUtil::writeUniquelyNamed(folder, base, QStringLiteral("png"), file.readAll(),
                                            nullptr, 0600);
    });
}

void removeStaleDragFiles(const QDateTime& now) {
    const QString folder = dragFolder();
    // An empty path would make QDir mean the current directory, and the loop below would delete
    // old files there.
    if (folder.isEmpty())
        return;
    // Run at noon, this removes files last changed before noon of the previous day; one changed
    // exactly at noon stays. Recent files are kept because a drop target may still be reading
    // them.
    const QDateTime cutoff = now.addDays(-1);
    const QFileInfoList files =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& file : files)
        if (file.lastModified() < cutoff)
            QFile::remove(file.absoluteFilePath());
}

QFuture<void> copyToPasteboard(const ScreenImage& image) {
    return copyToPasteboard(image, pngAsync(image));
}

QFuture<void> copyToPasteboard(const ScreenImage& image, const EncodedPng& png) {
    // Naming qApp as context runs the continuation on the GUI thread, where the clipboard has to
    // be used, although the bytes come from a worker.
    return png.future().then(qApp, [image](const std::optional<QByteArray>& bytes) {
        auto* mime = new QMimeData;
        mime->setImageData(image.image);
        if (bytes)
            mime->setData(QStringLiteral("image/png"), *bytes);
        // The clipboard takes ownership of the mime data, so it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(mime);
    });
}

} // namespace ImageExport
