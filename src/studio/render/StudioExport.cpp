/*
 * Exports an edited recording as a movie or GIF and assembles the frame plan that drives the
 * drawing. An export first refuses a destination that belongs to the recording, then composes the
 * tracks, joins them with the renderer in a plan and hands that to StudioMovieWriter; a GIF adds a
 * second pass over a temporary movie. The blocking function does the work, and the one returning a
 * future runs it on the export pool with cancellation as its stop check. A stop comes back as
 * false, a failure as an exception.
 */
#include "studio/render/StudioExport.h"

#include "core/AppPaths.h"
#include "core/Defaults.h"
#include "core/settings/RecordingPrefs.h"
#include "export/MediaExport.h"
#include "export/RecorderError.h"
#include "platform/media/MediaProbeCache.h"
#include "platform/segmentation/PersonMaskFinder.h"
#include "recording/core/CursorTrack.h"
#include "studio/render/PersonSegmenter.h"
#include "studio/render/StudioRenderer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QRegularExpression>
#include <QUuid>
#include <QtConcurrent>
#include <algorithm>
#include <limits>

namespace StudioExport {

namespace {

// "<folder>/<name without its last extension>.<extension>", as the Studio names the files
// beside a recording.
QString beside(const QString& video, const QString& extension) {
    const QFileInfo info(video);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // Only a dot after the first character starts an extension: "take.1.mp4" with "camera.mp4"
    // gives "take.1.camera.mp4", while ".take" keeps its whole name.
    return info.dir().filePath((dot > 0 ? name.left(dot) : name) + u'.' + extension);
}

// A path with its folder resolved through links, so two spellings of one file compare
// equal even before the file exists.
QString resolved(const QString& path) {
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath() is empty for a missing file, so only an existing one has a link in its
    // last part followed; otherwise the name is joined to the resolved folder.
    if (!canonical.isEmpty())
        return canonical;
    return QDir(folder.isEmpty() ? info.absolutePath() : folder).filePath(info.fileName());
}

int clampedInt(qint64 value) {
    // Clamped before narrowing, so 3000000000 becomes 2147483647 instead of wrapping, and -5
    // becomes 0.
    return int(std::clamp<qint64>(value, 0, std::numeric_limits<int>::max()));
}

// Thrown from the GIF writer's progress callback to stop it.
struct Stopped {};

} // namespace

StudioFramePlan composition(std::shared_ptr<const StudioComposer::Result> result,
                            std::shared_ptr<const StudioRenderer> renderer) {
    StudioFramePlan plan;
    plan.canvas = renderer->canvas();
    plan.fps = renderer->fps();
    plan.screenTrackID = result->screenTrackID;
    if (renderer->hasCamera() && result->cameraTrackID)
        plan.cameraTrackID = result->cameraTrackID;
    if (plan.cameraTrackID && renderer->settings().cameraRemoveBackground())
        plan.segmenter = std::make_shared<const PersonSegmenter>(PersonMaskFinder::create());
    // Moved last, because the lines above still read both pointers.
    plan.composition = std::move(result);
    plan.renderer = std::move(renderer);
    return plan;
}

GifOptions gifOptions(const Defaults& defaults) {
    GifOptions options;
    options.fps = std::max(5, clampedInt(RecordingPrefs::gifFPS.value(defaults)));
    options.maxWidth = clampedInt(RecordingPrefs::gifMaxWidth.value(defaults));
    return options;
}

void checkDestination(const QString& source, const QString& to) {
    const QString target = resolved(to);
    const QStringList kept{source, beside(source, QStringLiteral("camera.mp4")),
                           CursorTrack::fileFor(source), StudioSettings::fileFor(source)};
    // Both sides are resolved, so a link that leads to the recording is refused too.
    bool clash = std::any_of(kept.begin(), kept.end(),
                             [&](const QString& file) { return resolved(file) == target; });
    // The cleaned voice of any audio track: "<base>.clean-<n>.m4a".
    const QString cleanedPrefix = beside(resolved(source), QStringLiteral("clean-"));
    // For "take.mp4" the prefix ends in "take.clean-": "take.clean-2.m4a" leaves "2.m4a" and
    // clashes, while "take.clean-final.m4a" stays allowed.
    if (!clash && target.startsWith(cleanedPrefix)) {
        static const QRegularExpression track(QStringLiteral("^[0-9]+\\.m4a$"));
        clash = track.match(target.mid(cleanedPrefix.size())).hasMatch();
    }
    if (clash)
        throw RecorderError::unsupported(
            QStringLiteral("Choose another file: %1 belongs to the recording and would be "
                           "replaced by the export.")
                .arg(QFileInfo(to).fileName()));
}

bool exportMovieBlocking(const QString& source, std::shared_ptr<const StudioRenderer> renderer,
                         bool gif, const QString& to, const GifOptions& gifOptions,
                         const StopCheck& stop, const StudioMovieWriter::Encoding& encoding) {
    // Must come before any writer is given the path.
    checkDestination(source, to);
    // The export's own copy of the project: edits made meanwhile do not reach the file.
    const StudioSettings& settings = renderer->settings();
    const std::optional<QString> camera =
        renderer->hasCamera() ? std::optional(beside(source, QStringLiteral("camera.mp4")))
                              : std::nullopt;
    MediaProbeCache probes;
    auto result = std::make_shared<const StudioComposer::Result>(StudioComposer::build(
        source, settings, renderer->duration(), renderer->clicks(), camera, probes));
    // Composing takes no stop check, so a stop requested during it is noticed here, before any
    // output is begun.
    if (stopRequested(stop))
        return false;

    // The project decides the codec: the caller's hevc is overwritten, its other encoding values
    // are kept.
    StudioMovieWriter::Encoding movie = encoding;
    // A GIF's intermediate movie is never HEVC.
    movie.hevc = settings.hevc() && !gif;
    const StudioMovieWriter writer(composition(result, renderer), movie);
    if (!gif)
        return writer.write(to, stop);

    // A fresh UUID for each export keeps GIF exports running side by side off each other's movie.
    const QString temporary =
        QDir(AppPaths::runtimeFolder())
            .filePath(QStringLiteral("studio-export-%1.mp4")
                          .arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    // Declared before the write so that a stop or an exception also removes the movie; it refers
    // to the path, which must outlive it.
    struct RemoveTemporary {
        const QString& path;
        ~RemoveTemporary() { QFile::remove(path); }
    } removeTemporary{temporary};
    if (!writer.write(temporary, stop))
        return false;
    try {
        MediaExport::exportGIFBlocking(temporary, std::nullopt, gifOptions.fps, gifOptions.maxWidth,
                                       to, [&](double) {
                                           // The callback returns nothing, so throwing is its way
                                           // out; only Stopped is caught below, and real errors go
                                           // on to the caller.
                                           if (stopRequested(stop))
                                               throw Stopped{};
                                       });
    } catch (const Stopped&) {
        return false;
    }
    return true;
}

QThreadPool& pool() {
    // A local static is initialised once, even when several threads make the first call.
    static QThreadPool* exports = [] {
        auto* p = new QThreadPool;
        p->setObjectName(QStringLiteral("studio-exports"));
        // Each export draws on a pool of its own; this one only holds the exports waiting on it.
        p->setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
        return p;
    }();
    return *exports;
}

QFuture<void> exportMovie(QString source, std::shared_ptr<const StudioRenderer> renderer, bool gif,
                          QString to, GifOptions gifs) {
    // The task owns its arguments, since it may outlive the caller's.
    return QtConcurrent::run(&pool(), [source = std::move(source), renderer = std::move(renderer),
                                       gif, to = std::move(to), gifs](QPromise<void>& promise) {
        try {
            exportMovieBlocking(source, renderer, gif, to, gifs,
                                [&promise] { return promise.isCanceled(); });
        } catch (...) {
            // Stored in the future, the error is rethrown to whoever waits on it.
            promise.setException(std::current_exception());
        }
    });
}

} // namespace StudioExport
