/*
 * Gives recordings and GIFs readable names and copies them out: to a drag folder, the clipboard, a
 * save folder or a place picked in a dialog. temporaryCopy and saveCopy build a base name from the
 * extension and the current time, then go through copyUniquelyNamed, which claims a numbered name
 * and fills it with copyInto. saveWithPanel shares only copyInto and writes through a QSaveFile,
 * so an existing destination survives a failed copy. The low-level helpers report failure through
 * an error string; saveCopy, saveWithPanel and reserveExportFile turn it into a UserError, while
 * temporaryCopy drops it.
 */
#include "util/MediaFiles.h"

#include "core/AppPaths.h"
#include "core/UserError.h"
#include "platform/files/ExclusiveFiles.h"
#include "util/FileUtil.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QPromise>
#include <QSaveFile>
#include <QUrl>
#include <QtConcurrent>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace MediaFiles {

namespace {

// One MiB per read, so memory use stays the same however long the recording is.
constexpr qint64 kChunk = 1 << 20;

// Reads errno, so call it before anything else that could overwrite the failed call's value.
QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Copies `source` into `target`, which is already open for writing.
bool copyInto(const QString& source, QFileDevice& target, QString* error) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = in.errorString();
        return false;
    }
    QByteArray buffer(kChunk, Qt::Uninitialized);
    while (true) {
        // A short read is no error: only the n bytes received are written, and the loop ends at 0,
        // the end of the file.
        const qint64 n = in.read(buffer.data(), kChunk);
        if (n < 0) {
            *error = in.errorString();
            return false;
        }
        if (n == 0)
            return true;
        // A partial write counts as failure, so a truncated copy is never reported as complete.
        if (target.write(buffer.constData(), n) != n) {
            *error = target.errorString();
            return false;
        }
    }
}

// A copy of `source` in `folder` under the first free name of `base` ("base.ext",
// "base (2).ext", …), created exclusively so two copies never share a name.
std::optional<QString> copyUniquelyNamed(const QString& source, const QString& folder,
                                         const QString& base, const QString& ext, int mode,
                                         QString* error) {
    for (int n = 1; n < 10000; ++n) {
        const QString target = QDir(folder).filePath(FileUtil::numberedName(base, ext, n));
        const QByteArray native = QFile::encodeName(target);
        // Creating the file is itself the test for a free name, which leaves no gap between
        // checking and claiming. A taken name moves on to the next number; another error ends the
        // search.
        const int fd = ExclusiveFiles::openNew(target, mode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            *error = systemError();
            return std::nullopt;
        }
        QFile out;
        // With AutoCloseHandle, out.close() below also closes the descriptor. When open fails, the
        // descriptor is closed by hand and the new empty file removed.
        if (!out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            ::unlink(native.constData());
            *error = out.errorString();
            return std::nullopt;
        }
        // QFile buffers writes, so a full disk may show up only in flush(); its result therefore
        // counts as part of the copy.
        const bool copied = copyInto(source, out, error) && out.flush();
        out.close();
        // The partial file is removed, or it would keep the name taken and look like a finished
        // copy.
        if (!copied) {
            ::unlink(native.constData());
            return std::nullopt;
        }
        return target;
    }
    *error = QStringLiteral("No free file name");
    return std::nullopt;
}

// The name without number or extension; callers pass the extension separately, so that a number
// can go between the two.
QString baseName(const QString& path, const QDateTime& date) {
    return FileUtil::defaultBaseName(namePrefix(path), date);
}

} // namespace

QString namePrefix(const QString& path) {
    return QFileInfo(path).suffix() == QLatin1String("gif") ? QStringLiteral("Screen Recording GIF")
                                                            : QStringLiteral("Screen Recording");
}

QString freeName(const QString& folder, const QString& base, const QString& ext) {
    const QDir dir(folder);
    for (int n = 1;; ++n) {
        const QString name = FileUtil::numberedName(base, ext, n);
        // At 10000 the name is returned even if it is taken, so the loop always ends. Callers
        // can't rely on the result being free.
        if (!QFileInfo::exists(dir.filePath(name)) || n >= 10000)
            return name;
    }
}

QString niceName(const QString& path, const QDateTime& date) {
    return freeName(AppPaths::runtimeFolder(), baseName(path, date), QFileInfo(path).suffix());
}

QString reserveExportFile(const QString& folder, const QString& base, const QString& ext,
                          int mode) {
    if (folder.isEmpty() || !QDir().mkpath(folder))
        throw UserError(QStringLiteral("Could not create the folder %1.").arg(folder));
    QString error;
    const std::optional<QString> reserved =
        FileUtil::writeUniquelyNamed(folder, base, ext, {}, &error, mode);
    // The message names the first candidate, "base.ext", even when the failure came at a later
    // number.
    if (!reserved)
        throw UserError(QStringLiteral("Could not create %1: %2")
                            .arg(FileUtil::numberedName(base, ext, 1), error));
    return *reserved;
}

// The reason for a failure stays here: the caller sees only none, which copyToPasteboard answers
// by offering the original path.
std::optional<QString> temporaryCopy(const QString& path) {
    const QString folder = AppPaths::runtimeSubfolder(QStringLiteral("VistrelDrag"));
    QString error;
    return copyUniquelyNamed(path, folder, baseName(path, QDateTime::currentDateTime()),
                             QFileInfo(path).suffix(), 0600, &error);
}

// The caller owns the returned object until it passes it on; QClipboard::setMimeData takes
// ownership.
QMimeData* mimeDataForFile(const QString& path) {
    auto* data = new QMimeData;
    const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    data->setUrls({url});
    // File managers of GNOME and its relatives paste files from this form.
    data->setData(QStringLiteral("x-special/gnome-copied-files"), "copy\n" + url.toEncoded());
    return data;
}

QFuture<void> copyToPasteboard(const QString& path) {
    // The path is captured by value because the task can outlive the caller's string. Passing qApp
    // as context is what brings the continuation back to the GUI thread.
    return QtConcurrent::run([path] { return temporaryCopy(path).value_or(path); })
        .then(qApp, [](const QString& file) {
            QGuiApplication::clipboard()->setMimeData(mimeDataForFile(file));
        });
}

QString saveCopy(const QString& path, const QString& folder) {
    if (!QDir().mkpath(folder))
        throw UserError(QStringLiteral("Could not create the folder %1.").arg(folder));
    QString error;
    const auto saved = copyUniquelyNamed(path, folder, baseName(path, QDateTime::currentDateTime()),
                                         QFileInfo(path).suffix(), 0644, &error);
    if (!saved)
        throw UserError(
            QStringLiteral("Could not save %1: %2").arg(QFileInfo(path).fileName(), error));
    return *saved;
}

QFuture<std::optional<QString>> saveWithPanel(const QString& path, const QString& folder,
                                              QWidget* parent) {
    const bool gif = QFileInfo(path).suffix() == QLatin1String("gif");
    const QString filter = gif ? QStringLiteral("GIF image (*.gif)")
                               : QStringLiteral("MPEG-4 movie (*.mp4 *.m4v *.mov)");
    const QString start = QDir(folder).filePath(niceName(path, QDateTime::currentDateTime()));
    const QString destination = QFileDialog::getSaveFileName(parent, QString(), start, filter);
    if (destination.isEmpty())
        return QtFuture::makeReadyFuture(std::optional<QString>());
    return QtConcurrent::run([path, destination](QPromise<std::optional<QString>>& promise) {
        try {
            if (FileUtil::sameFile(path, destination))
                throw UserError(QStringLiteral("The file can't be saved over itself."));
            // The new file is written beside the old one and replaces it only when whole.
            QSaveFile out(destination);
            // Filled by copyInto only; when open or commit fails it stays empty and the message
            // takes its reason from `out`.
            QString error;
            // The chain stops at the first failure. Without a successful commit(), QSaveFile
            // discards its temporary file and the old destination stays as it was.
            if (!out.open(QIODevice::WriteOnly) || !copyInto(path, out, &error) || !out.commit())
                throw UserError(QStringLiteral("Could not save %1: %2")
                                    .arg(QFileInfo(destination).fileName(),
                                         error.isEmpty() ? out.errorString() : error));
            promise.addResult(destination);
        } catch (...) {
            // Stored in the promise, the exception reaches whoever takes the result from the
            // future.
            promise.setException(std::current_exception());
        }
    });
}

} // namespace MediaFiles
