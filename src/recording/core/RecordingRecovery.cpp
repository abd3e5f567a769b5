#include "recording/core/RecordingRecovery.h"

#include "core/TestLog.h"
#include "design/HUD.h"
#include "export/MediaExport.h"
#include "export/RecorderError.h"
#include "history/HistoryItemFiles.h"
#include "history/HistoryStore.h"
#include "recording/core/CursorJournal.h"
#include "recording/core/SegmentFiles.h"
#include "util/VideoInfo.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QtConcurrent>
#include <algorithm>

namespace RecordingRecovery {
namespace {

// Recordings shorter than this are not worth keeping.
constexpr double kShortest = 0.3;
const QString kJournal = QStringLiteral(".cursor.journal");

struct Found {
    QString path;
    VideoInfo info;
    bool adopted = false;    // an existing "<UUID>.mp4", not rebuilt from segments
    bool gifDropped = false; // a GIF made from it was cut short and deleted
};

bool isRecordingName(const QString& name) {
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-"
                       "[0-9A-Fa-f]{12}\\.mp4$"));
    return pattern.match(name).hasMatch();
}

bool claimed(const QString& name, const HistoryItemFiles::Claims& claims) {
    return claims.names.contains(name) || claims.stems.contains(HistoryItemFiles::stem(name));
}

QString companion(const QString& finalPath, const char* extension) {
    const QFileInfo info(finalPath);
    return info.dir().filePath(info.completeBaseName() + u'.' + QLatin1String(extension));
}

// Hidden files an earlier run was writing when it ended (an import's copy, a replacing
// write's temporary file): older than this run, so no write of this run is touched.
void removeUnfinishedWrites(const QDir& dir, const QDateTime& before) {
    static const QRegularExpression unfinished(
        QStringLiteral("\\A\\..+\\.(importing|[A-Za-z0-9]{6})\\z"));
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (file.fileName().startsWith(u'.') && unfinished.match(file.fileName()).hasMatch() &&
            file.lastModified() < before)
            QFile::remove(file.filePath());
    }
}

// The file work: joins, probes and deletions, on a worker.
QList<Found> recover(const QString& folder, bool addToLibrary,
                     const HistoryItemFiles::Claims& claims, const QDateTime& started) {
    QDir dir(folder);
    if (!dir.exists())
        return {};
    if (addToLibrary)
        removeUnfinishedWrites(dir, started);
    const QStringList names = dir.entryList(QDir::Files | QDir::NoDotAndDotDot);

    QMap<QString, QStringList> groups; // final file → its segments
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        if (const auto final = SegmentFiles::base(path))
            groups[*final].append(path);
    }

    QList<Found> found;
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        const QString& final = it.key();
        QStringList segments = it.value();
        std::stable_sort(segments.begin(), segments.end(), [](const QString& a, const QString& b) {
            return SegmentFiles::partNumber(a) < SegmentFiles::partNumber(b);
        });
        if (QFileInfo(final).isFile() && VideoInfo::load(final)) {
            // Joined already; the crash came before the segments were deleted.
            for (const QString& segment : segments)
                QFile::remove(segment);
            CursorJournal::recover(final, {});
            continue;
        }
        QList<double> seconds;
        try {
            seconds = SegmentFiles::join(segments, final);
        } catch (const RecorderError&) {
            continue; // tried again at the next launch
        }
        const auto info = VideoInfo::load(final);
        if (info && info->duration > kShortest) {
            QFile::remove(companion(final, "camera-raw.mp4"));
            QMap<int, double> durations;
            for (qsizetype i = 0; i < segments.size() && i < seconds.size(); ++i)
                durations[SegmentFiles::partNumber(segments[i])] = seconds[i];
            CursorJournal::recover(final, durations);
            found.append({final, *info, false});
        } else {
            SegmentFiles::removeAll(final);
        }
    }
    // A journal left beside a finished recording (its track could not be saved at the stop)
    // gives the track now; one whose recording never got a segment has nothing to place.
    for (const QString& name : names)
        if (name.endsWith(kJournal)) {
            const QString final = dir.filePath(name.chopped(kJournal.size()) + ".mp4");
            if (groups.contains(final))
                continue;
            if (!QFileInfo::exists(final))
                QFile::remove(dir.filePath(name));
            else
                CursorJournal::recover(final, {});
        }

    if (!addToLibrary)
        return found;
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        if (!isRecordingName(name) || claimed(name, claims) || groups.contains(path))
            continue;
        const auto info = VideoInfo::load(path);
        if (!info || info->duration <= kShortest)
            continue; // not ours to judge: left as it is
        const bool gif = QFile::remove(companion(path, "gif"));
        CursorJournal::recover(path, {});
        found.append({path, *info, true, gif});
    }
    return found;
}

HistoryItem recordingItem(const Found& found) {
    HistoryItem item;
    item.id = QUuid::createUuid();
    item.date = QDateTime::currentDateTimeUtc();
    item.kind = CaptureKind::recording;
    item.fileName = QFileInfo(found.path).fileName();
    item.pixelWidth = found.info.naturalSize.width();
    item.pixelHeight = found.info.naturalSize.height();
    item.scale = 1;
    item.duration = found.info.duration;
    return item;
}

} // namespace

QFuture<QStringList> run(HistoryStore& store, const std::optional<QString>& folder,
                         bool addToLibrary) {
    const QString directory = folder.value_or(store.directory());
    const auto claims = HistoryItemFiles::claimsOf(store.items());
    // A moment's margin: the clock of the file system may be coarser than this one.
    const QDateTime started = QDateTime::currentDateTime().addSecs(-2);
    return QtConcurrent::run([directory, addToLibrary, claims, started] {
               return recover(directory, addToLibrary, claims, started);
           })
        .then(&store, [&store, addToLibrary](const QList<Found>& found) {
            QStringList paths;
            for (const Found& f : found) {
                const QString name = QFileInfo(f.path).fileName();
                // Claimed meanwhile (another run): added once only.
                if (f.adopted && claimed(name, HistoryItemFiles::claimsOf(store.items())))
                    continue;
                if (addToLibrary) {
                    store.insert(recordingItem(f));
                    HUD::show(QStringLiteral("Recovered an interrupted recording"),
                              MediaExport::durationString(f.info.duration) +
                                  QStringLiteral(", now in the Library") +
                                  (f.gifDropped ? QStringLiteral(". Its GIF was not finished.")
                                                : QString()),
                              QStringLiteral("arrow.counterclockwise.circle"), 1.6);
                }
                paths.append(f.path);
            }
            // Tests wait on this line to know that nothing more will be recovered.
            TestLog::record(QStringLiteral("recovery-done"), {{"recovered", paths.size()}});
            return paths;
        });
}

} // namespace RecordingRecovery
