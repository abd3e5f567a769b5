#include "recording/core/SegmentFiles.h"

#include "export/RecorderError.h"
#include "platform/media/MediaError.h"
#include "platform/media/MediaRemux.h"
#include "util/FileUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <algorithm>
#include <cstdio>

namespace SegmentFiles {
namespace {

const QString kPart = QStringLiteral(".part");

// The path without the last extension of its file name.
QString withoutExtension(const QString& path) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? path.left(path.size() - (name.size() - dot)) : path;
}

// Why a join could not be written: a disk without room for the joined copy of the segments
// is named (the segments stay for a join at the next launch).
RecorderError saveFailure(const QStringList& segments, const QString& output) {
    qint64 size = 0;
    for (const QString& segment : segments)
        size += QFileInfo(segment).size();
    const QString folder = QFileInfo(output).absolutePath();
    const QStorageInfo storage(folder);
    if (storage.isValid() && storage.bytesAvailable() < size)
        return RecorderError::unsupported(
            QStringLiteral("%1 in %2").arg(FileUtil::kNoDiskSpace, folder));
    return RecorderError::unsupported(QStringLiteral("Couldn't save the recording."));
}

} // namespace

QString segmentPath(const QString& output, int number) {
    return withoutExtension(output) + kPart + QString::number(number) + QStringLiteral(".mov");
}

std::optional<QString> base(const QString& path) {
    const QFileInfo info(path);
    if (info.suffix() != QLatin1String("mov"))
        return std::nullopt;
    const QString name = info.fileName();
    const qsizetype at = name.lastIndexOf(kPart);
    if (at < 0)
        return std::nullopt;
    return path.left(path.size() - name.size()) + name.left(at) + QStringLiteral(".mp4");
}

int partNumber(const QString& path) {
    const QString name = QFileInfo(withoutExtension(path)).fileName();
    const qsizetype at = name.lastIndexOf(kPart);
    if (at < 0)
        return 0;
    const QString rest = name.mid(at + kPart.size());
    // Digits only: no sign, blank or other form that toInt would take.
    if (rest.isEmpty() ||
        !std::all_of(rest.begin(), rest.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return 0;
    bool ok = false;
    const int n = rest.toInt(&ok);
    return ok ? n : 0;
}

QList<double> join(const QStringList& segments, const QString& output) {
    const QString joined = withoutExtension(output) + QStringLiteral(".joined.mp4");
    QFile::remove(joined);
    std::vector<double> seconds;
    try {
        seconds = MediaRemux::concatenate(segments, joined);
    } catch (const MediaError&) {
        QFile::remove(joined);
        throw saveFailure(segments, output);
    }
    double total = 0;
    for (double s : seconds)
        total += s;
    if (total <= 0 || !QFileInfo(joined).isFile()) {
        QFile::remove(joined);
        throw RecorderError::unsupported(QStringLiteral("Nothing was recorded."));
    }
    // rename(2) replaces the old output in one step: there is never a moment without one.
    if (std::rename(QFile::encodeName(joined).constData(), QFile::encodeName(output).constData()) !=
        0) {
        QFile::remove(joined);
        throw saveFailure(segments, output);
    }
    for (const QString& segment : segments)
        QFile::remove(segment);
    return QList<double>(seconds.begin(), seconds.end());
}

void removeAll(const QString& output) {
    const QFileInfo info(output);
    const QString prefix = info.completeBaseName() + u'.';
    if (prefix.size() < 2)
        return; // no name to match: never the whole folder
    QDir folder = info.dir();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.startsWith(prefix))
            folder.remove(name);
}

} // namespace SegmentFiles
