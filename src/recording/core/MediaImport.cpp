#include "recording/core/MediaImport.h"

#include "core/Async.h"
#include "design/HUD.h"
#include "export/MediaExport.h"
#include "history/HistoryStore.h"
#include "platform/files/ExclusiveFiles.h"
#include "platform/media/MediaError.h"
#include "platform/media/MediaReader.h"
#include "platform/media/MediaRemux.h"
#include "util/VideoInfo.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <numeric>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kWarning = QStringLiteral("exclamationmark.triangle.fill");
const QString kFilm = QStringLiteral("film");
constexpr double kPosterPixels = 1600;

enum class Copy { bytes, remux };
enum class Read { video, videoWithPoster, gif };

// What the worker found; `error` set: the copy itself failed.
struct Outcome {
    QString path; // the finished copy; empty when there is none
    std::optional<QString> copyError;
    std::optional<VideoInfo> info;
    QImage image;        // the poster, or the GIF's first frame
    double duration = 0; // seconds
};

QString systemError(int code = errno) {
    return QString::fromLocal8Bit(std::strerror(code));
}

QString notAFile(const QString& source) {
    return QStringLiteral("%1 is not a file.").arg(QFileInfo(source).fileName());
}

// Copies the bytes of `source` into the new file `temporary`. False with `error` set.
bool copyBytes(QFile& in, const QString& temporary, QString* error) {
    const int fd = ExclusiveFiles::openNew(temporary, 0600);
    if (fd < 0) {
        *error = systemError();
        return false;
    }
    QFile out;
    if (!out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *error = out.errorString();
        return false;
    }
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    while (true) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0) {
            *error = in.errorString();
            return false;
        }
        if (n == 0)
            break;
        if (out.write(buffer.constData(), n) != n) {
            *error = out.errorString();
            return false;
        }
    }
    if (!out.flush() || ::fsync(out.handle()) != 0) {
        *error = out.errorString();
        return false;
    }
    return true;
}

// True when the file at `path` has what the import reads of it: a GIF's first frame, or a
// video stream whose first frame decodes.
bool playable(const QString& path, Read read) {
    if (read != Read::gif)
        return VideoInfo::loadPlayable(path).has_value();
    try {
        const auto first = MediaReader::open(path)->frameAtIndex(0);
        return first && !first->isNull();
    } catch (const MediaError&) {
        return false;
    }
}

// The file work of one import, on a worker: copy (or remux) under a hidden name, rename,
// then read what the library item and the card need. A copy that turns out unplayable is
// deleted.
Outcome prepare(const QString& source, const QString& target, Copy copy, Read read) {
    Outcome outcome;
    // Opened without waiting on a FIFO's writer or a device, checked through the descriptor
    // and read from that descriptor only: no file swapped in after the check is copied.
    const int fd =
        ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        outcome.copyError = systemError();
        return outcome;
    }
    QFile in;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        !in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        outcome.copyError = notAFile(source);
        return outcome;
    }
    // Nothing is copied that does not play: the opened file itself is probed first, so that
    // a large file that holds no video is refused before a byte of it reaches the library.
    if (!playable(QStringLiteral("/proc/self/fd/%1").arg(fd), read))
        return outcome;
    const QFileInfo targetInfo(target);
    const QString temporary = targetInfo.dir().filePath(
        QStringLiteral(".%1.importing").arg(targetInfo.completeBaseName()));
    QString error;
    bool made = false;
    if (copy == Copy::bytes) {
        made = copyBytes(in, temporary, &error);
        if (!made) {
            QFile::remove(temporary);
            outcome.copyError = error;
            return outcome;
        }
    } else {
        in.close();
        try {
            made = MediaRemux::toMP4(source, temporary);
        } catch (const MediaError&) {
            QFile::remove(temporary);
        }
        if (!made)
            return outcome; // nothing playable in it
    }
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) !=
        0) {
        outcome.copyError = systemError();
        QFile::remove(temporary);
        return outcome;
    }

    bool playable = false;
    if (read == Read::gif) {
        try {
            auto reader = MediaReader::open(target);
            if (auto first = reader->frameAtIndex(0); first && !first->isNull()) {
                const std::vector<double> delays = reader->frameDurations();
                outcome.duration = std::accumulate(delays.begin(), delays.end(), 0.0);
                outcome.image = *first;
                playable = true;
            }
        } catch (const MediaError&) {
        }
    } else {
        outcome.info = VideoInfo::load(target);
        if (outcome.info) {
            outcome.duration = outcome.info->duration;
            playable = true;
            if (read == Read::videoWithPoster) {
                const auto poster = MediaExport::posterBlocking(target, kPosterPixels);
                playable = poster.has_value();
                if (poster)
                    outcome.image = *poster;
            }
        }
    }
    if (!playable) {
        QFile::remove(target);
        return outcome;
    }
    outcome.path = target;
    return outcome;
}

HistoryItem makeItem(const Outcome& outcome, CaptureKind kind) {
    HistoryItem item;
    item.id = QUuid::createUuid();
    item.date = QDateTime::currentDateTimeUtc();
    item.kind = kind;
    item.fileName = QFileInfo(outcome.path).fileName();
    const QSize size = kind == CaptureKind::gif ? outcome.image.size() : outcome.info->naturalSize;
    item.pixelWidth = size.width();
    item.pixelHeight = size.height();
    item.scale = 1;
    item.duration = outcome.duration;
    return item;
}

QString newName(const QString& extension) {
    return QUuid::createUuid().toString(QUuid::WithoutBraces) + u'.' + extension;
}

// The failure of an import, shown in the HUD; none when there was none.
std::optional<ImportFailure> reportFailure(const Outcome& outcome, const QString& source) {
    std::optional<ImportFailure> failure;
    if (outcome.copyError)
        failure = ImportFailure{QStringLiteral("Could not import"), *outcome.copyError};
    else if (outcome.path.isEmpty())
        failure =
            ImportFailure{QStringLiteral("Not a playable video"), QFileInfo(source).fileName()};
    if (failure)
        HUD::show(failure->message, failure->detail, kWarning, 2.5);
    return failure;
}

// prepare(), with an unexpected failure reported as a failed copy.
Outcome prepareSafely(const QString& source, const QString& target, Copy copy, Read read) {
    try {
        return prepare(source, target, copy, read);
    } catch (const std::exception& e) {
        Outcome outcome;
        outcome.copyError = QString::fromUtf8(e.what());
        return outcome;
    }
}

} // namespace

ImportFailure MediaImport::refusal(const QString& source) {
    const QFileInfo info(source);
    return {QStringLiteral("Could not import"),
            info.exists() || info.isSymLink() ? notAFile(source) : systemError(ENOENT)};
}

MediaImport::MediaImport(HistoryStore& store, Present present)
    : store_(store)
    , present_(std::move(present)) {}

QFuture<std::optional<QString>> MediaImport::importForStudio(const QString& source) {
    const QString extension = QFileInfo(source).suffix().toLower();
    const bool keep = extension == QLatin1String("mov") || extension == QLatin1String("m4v");
    // An ".mp4" is copied as it is; anything else is only ever an MPEG-4 file after a remux.
    const Copy copy = keep || extension == QLatin1String("mp4") ? Copy::bytes : Copy::remux;
    const QString target =
        QDir(store_.directory()).filePath(newName(keep ? extension : QStringLiteral("mp4")));
    const QString name = QFileInfo(source).fileName();
    HUD::show(QStringLiteral("Importing…"), name, kFilm, 60);
    QDir().mkpath(store_.directory());
    return Async::run(
               [source, target, copy] { return prepareSafely(source, target, copy, Read::video); })
        .then(qApp, [this, source, name](const Outcome& outcome) -> std::optional<QString> {
            if (reportFailure(outcome, source))
                return std::nullopt;
            store_.insert(makeItem(outcome, CaptureKind::recording));
            HUD::show(QStringLiteral("Imported"), name, kFilm, 1.6);
            return outcome.path;
        });
}

QFuture<std::optional<ImportFailure>> MediaImport::importMedia(const QString& source) {
    const QString extension = QFileInfo(source).suffix().toLower();
    const bool gif = extension == QLatin1String("gif");
    const bool mpeg4 = extension == QLatin1String("mp4") || extension == QLatin1String("m4v");
    const Copy copy = gif || mpeg4 ? Copy::bytes : Copy::remux;
    const Read read = gif ? Read::gif : Read::videoWithPoster;
    const QString target =
        QDir(store_.directory())
            .filePath(newName(gif ? QStringLiteral("gif") : QStringLiteral("mp4")));
    QDir().mkpath(store_.directory());
    return Async::run(
               [source, target, copy, read] { return prepareSafely(source, target, copy, read); })
        .then(qApp, [this, source, gif](const Outcome& outcome) -> std::optional<ImportFailure> {
            if (auto failure = reportFailure(outcome, source))
                return failure;
            const HistoryItem item =
                makeItem(outcome, gif ? CaptureKind::gif : CaptureKind::recording);
            store_.insert(item);
            if (present_) {
                ImportedMedia media;
                media.image = ScreenImage{outcome.image, 1.0};
                media.historyID = item.id;
                media.file = outcome.path;
                media.duration = outcome.duration;
                media.isGIF = gif;
                present_(media);
            }
            return std::nullopt;
        });
}
