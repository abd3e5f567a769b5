/*
 * Runs exports and frame copies in the background and reports their outcome in the HUD.
 * exportMovie() collects what it needs from the window into a Job, waits for a renderer without
 * blocking, lets exportJob() write the file on the export pool, and returns to the application's
 * thread to report. Worker and window share just the atomic stop flag, which cancelExport() sets
 * and the export polls. Files are reserved as empty placeholders before encoding, and
 * sweepLeftovers() removes those that stayed behind. Continuations are tied to qApp and hold
 * QPointers, so they outlive the window.
 */
#include "studio/window/StudioExportActions.h"

#include "core/Async.h"
#include "core/Defaults.h"
#include "core/FailureMessage.h"
#include "core/Prefs.h"
#include "core/ScreenImage.h"
#include "core/TestLog.h"
#include "design/HUD.h"
#include "export/ImageExport.h"
#include "export/MediaExport.h"
#include "studio/model/Captions.h"
#include "studio/render/StudioExport.h"
#include "studio/render/StudioFrameSource.h"
#include "studio/render/StudioRenderer.h"
#include "studio/window/StudioFileChooser.h"
#include "studio/window/StudioModel.h"
#include "studio/window/StudioPlayer.h"
#include "util/FileUtil.h"
#include "util/MediaFiles.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace {

const QString kWarning = QStringLiteral("exclamationmark.triangle.fill");
const QString kFilm = QStringLiteral("film");
// Two blanks, a middle dot, two blanks.
const QString kSeparator = QStringLiteral("  \u00B7  ");

// One export as the worker runs it; everything taken from the window when it was asked for.
struct Job {
    QString source;
    bool gif = false;
    bool copy = false;
    // Save As: the file the user chose; otherwise empty, and a name is reserved in `folder`.
    QString chosen;
    // Together with base and extension this makes the reserved name; the three play no part in the
    // writing when `chosen` is set.
    QString folder;
    QString base;
    QString extension;
    // The SubRip text to write beside the movie; empty: none.
    QByteArray subtitles;
    StudioExport::GifOptions gifOptions;
};

// What the worker hands back when it did not throw. A failed movie travels as an exception, while
// a failed subtitle file is just noted here, because the movie beside it is complete.
struct Written {
    bool cancelled = false; // stopped: nothing was written
    QString path;
    QString size;
    bool subtitles = false;
    QString subtitlesError; // the subtitle file was asked for and could not be written
};

// Blocks until the movie is finished, stopped or failed, so it belongs on a worker thread. It
// works from the job's own values and touches no window object.
Written exportJob(const Job& job, std::shared_ptr<const StudioRenderer> renderer,
                  const std::shared_ptr<std::atomic<bool>>& stop) {
    Written written;
    const bool reserved = job.chosen.isEmpty();
    // Reserving claims the name before the long encoding starts. A file meant for the clipboard is
    // readable by its owner alone from the beginning (0600), other exports get the usual 0644.
    written.path = reserved ? MediaFiles::reserveExportFile(job.folder, job.base, job.extension,
                                                            job.copy ? 0600 : 0644)
                            : job.chosen;
    // The empty reservation goes; a file the export never reached stays as it was.
    const auto release = [&] {
        // A path chosen by the user is never removed here, even when it is empty, as it may be a
        // file that existed before.
        if (reserved && QFileInfo(written.path).size() == 0)
            QFile::remove(written.path);
    };
    try {
        // False means that the stop flag was seen; a failure comes as an exception instead.
        if (!StudioExport::exportMovieBlocking(job.source, std::move(renderer), job.gif,
                                               written.path, job.gifOptions,
                                               [stop] { return stop->load(); })) {
            release();
            written.cancelled = true;
            return written;
        }
    } catch (...) {
        // Thrown on after the tidying, so the exception is stored in the future and appears again
        // at done.result() in exportMovie(), where it is shown.
        release();
        throw;
    }
    // The finished movie replaced the reservation with a file of the usual mode; a copy
    // stays the owner's alone.
    if (job.copy)
        QFile::setPermissions(written.path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Comes after the movie because the subtitle name is derived from the movie's final path,
    // which a reservation may have numbered. An error here is recorded and not thrown, so the
    // finished movie still counts as exported.
    if (!job.subtitles.isEmpty()) {
        QString error;
        written.subtitles = FileUtil::writeAtomically(
            StudioExportActions::subtitlesFileFor(written.path), job.subtitles, &error);
        if (!written.subtitles)
            written.subtitlesError = error.isEmpty() ? QStringLiteral("Unknown error") : error;
    }
    written.size = MediaExport::fileSizeString(written.path);
    return written;
}

} // namespace

StudioExportActions::StudioExportActions(StudioModel& model, StudioPlayer& player,
                                         StudioFileChooser& chooser, QObject* parent)
    : QObject(parent)
    , model_(model)
    , player_(player)
    , chooser_(chooser) {}

QString StudioExportActions::baseName(bool gif, const QDateTime& when) {
    return FileUtil::defaultBaseName(
        gif ? QStringLiteral("Studio GIF") : QStringLiteral("Studio Recording"), when);
}

// A resolution of 1080 gives the format's title, the separator and "1080p".
QString StudioExportActions::progressDetail(StudioFormat format, qint64 resolution) {
    return StudioFormats::title(format) + kSeparator + QString::number(resolution) + u'p';
}

// 2.4 gives "Exported in 2s" and 2.5 gives "Exported in 3s". Negative values count as 0, and so do
// NaN and infinity, which cannot be rounded to an integer.
QString StudioExportActions::elapsedTitle(double seconds) {
    // std::llround rounds halves away from zero.
    const long long whole = std::isfinite(seconds) ? std::llround(std::max(0.0, seconds)) : 0;
    return QStringLiteral("Exported in %1s").arg(whole);
}

QString StudioExportActions::subtitlesFileFor(const QString& output) {
    return FileUtil::besideFile(output, QStringLiteral("srt"));
}

// Does nothing while another export runs. With `copy` set, `saveAs` has no effect. Leaving early,
// through a closed chooser or a refused destination, happens before the model is marked as
// exporting, so there is nothing to undo and exportFinished is not emitted.
void StudioExportActions::exportMovie(bool saveAs, bool copy) {
    if (model_.exporting())
        return;
    Job job;
    job.source = model_.source();
    job.gif = model_.exportGIF();
    job.copy = copy;
    job.base = baseName(job.gif, services.now());
    job.extension = job.gif ? QStringLiteral("gif") : QStringLiteral("mp4");
    // A clipboard copy goes to the drag folder, so that the user's save directory is not filled
    // with copies.
    job.folder = copy ? ImageExport::dragFolder() : Prefs::saveDirectory(model_.defaults());
    if (saveAs && !copy) {
        StudioFileChooser::Request request;
        request.title = QStringLiteral("Save As");
        request.folder = job.folder;
        // A free name is suggested but not reserved, since the user may well pick another one.
        request.fileName = MediaFiles::freeName(job.folder, job.base, job.extension);
        request.filter =
            job.gif ? QStringLiteral("GIF image (*.gif)") : QStringLiteral("MPEG-4 movie (*.mp4)");
        const std::optional<QString> chosen = chooser_.saveFile(request);
        if (!chosen || chosen->isEmpty())
            return;
        // The recording and the files kept beside it are never replaced: refused before
        // anything is written or paused.
        try {
            StudioExport::checkDestination(job.source, *chosen);
        } catch (...) {
            HUD::show(QStringLiteral("Export failed"), failureMessage(std::current_exception()),
                      kWarning, kWarningSeconds);
            return;
        }
        job.chosen = *chosen;
    }

    player_.pause();
    model_.setExporting(true);
    // Every export gets a flag of its own. The running job keeps its copy of the shared pointer,
    // so a cancel meant for an earlier export cannot stop this one.
    stop_ = std::make_shared<std::atomic<bool>>(false);
    QFuture<std::shared_ptr<const StudioRenderer>> renderer = model_.makeRenderer();
    const StudioSettings& project = model_.settings();
    // GIFs and clipboard copies get no subtitle file; a movie does when the setting is on and
    // there are captions. The text is made now, so edits during the export do not reach it.
    if (!job.gif && !copy && project.saveSubtitles() && !project.captions().isEmpty())
        job.subtitles = Captions::srt(project.captions(), model_.timeline()).toUtf8();
    job.gifOptions = StudioExport::gifOptions(model_.defaults());
    HUD::show(QStringLiteral("Exporting\u2026"),
              progressDetail(project.format(), project.resolution()), kFilm, kProgressSeconds);

    // Started after the chooser has closed, so the time spent choosing a name is not counted; the
    // wait for the renderer is.
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    // The window may close while its export runs: the export still ends and is reported.
    const QPointer<StudioModel> model(&model_);
    const QPointer<StudioExportActions> self(this);
    // Both steps take the QFuture itself and not its value, so they run even when the step before
    // failed. A failed renderer throws at made.result(), and that exception passes on to the last
    // step. The first step runs on the export pool, the second on the thread of qApp, where the
    // HUD and the clipboard may be used.
    renderer
        .then(&StudioExport::pool(),
              [job, stop = stop_](QFuture<std::shared_ptr<const StudioRenderer>> made) {
                  return exportJob(job, made.result(), stop);
              })
        .then(qApp, [job, started, model, self](QFuture<Written> done) {
            // Cleared before the outcome is looked at, so success, stop and failure alike make the
            // next export possible, and whoever listens to exportFinished already finds the model
            // free.
            if (model)
                model->setExporting(false);
            try {
                const Written written = done.result();
                // A stopped export shows no outcome, but exportFinished is still emitted for those
                // who wait for it.
                if (written.cancelled) {
                    if (self)
                        Q_EMIT self->exportFinished();
                    return;
                }
                if (job.copy) {
                    // The clipboard takes ownership of the mime data. The exported file is left in
                    // its folder, as a paste can come long after this.
                    QGuiApplication::clipboard()->setMimeData(
                        MediaFiles::mimeDataForFile(written.path));
                    HUD::show(QStringLiteral("Copied %1 file").arg(job.gif ? "GIF" : "video"),
                              written.size, kFilm, kOutcomeSeconds);
                } else {
                    HUD::show(elapsedTitle(double(started->elapsed()) / 1000),
                              QFileInfo(written.path).fileName() +
                                  (written.subtitles ? QStringLiteral(" + subtitles") : QString()) +
                                  kSeparator + written.size,
                              kFilm, kOutcomeSeconds);
                }
                if (!written.subtitlesError.isEmpty()) {
                    // The outcome is read first; the warning then takes its place.
                    const QString error = written.subtitlesError;
                    // singleShot() takes milliseconds, hence the factor. With qApp as the context,
                    // the warning appears even if the window has closed in the meantime.
                    QTimer::singleShot(int(kOutcomeSeconds * 1000), qApp, [error] {
                        HUD::show(QStringLiteral("Couldn't save subtitles"), error, kWarning,
                                  kWarningSeconds);
                    });
                }
            } catch (...) {
                // Failures of the renderer and of the export both end up here.
                HUD::show(QStringLiteral("Export failed"), failureMessage(std::current_exception()),
                          kWarning, kWarningSeconds);
            }
            if (self)
                Q_EMIT self->exportFinished();
        });
}

// Asks for a stop and returns at once; the model stays marked as exporting until the worker has
// noticed and the last step has run. Before the first export there is no flag and nothing happens,
// and after a finished one the flag has no reader left.
void StudioExportActions::cancelExport() {
    if (stop_)
        stop_->store(true);
}

// Not to be run while an export writes into this folder: its placeholder and temporary file match
// the same patterns. An empty file with an export's name is removed, the same name with content is
// a finished movie and stays.
void StudioExportActions::sweepLeftovers(const QString& folder) {
    // The names exports give (baseName(), numbered when taken), and the hidden temporary
    // file an encoder writes beside one until it is finished.
    static const QRegularExpression reservation(
        QStringLiteral("\\A(Studio Recording|Studio GIF) \\d{4}-\\d\\d-\\d\\d at "
                       "\\d\\d\\.\\d\\d\\.\\d\\d( \\(\\d+\\))?\\.(mp4|gif)\\z"));
    // Strips the leading dot and the last dot with its six characters. What is left must itself be
    // a complete export name, so hidden files of other programs do not match.
    static const QRegularExpression temporary(QStringLiteral("\\A\\.(.+)\\.[A-Za-z0-9]{6}\\z"));
    const QDir dir(folder);
    // Hidden files must be asked for, as they are left out otherwise. The listing is complete
    // before the loop begins, so removing files does not disturb it, and subfolders are not
    // entered.
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        const QString name = file.fileName();
        const QRegularExpressionMatch hidden = temporary.match(name);
        // The size matters just for the visible name. A temporary file usually holds part of a
        // movie, so it goes whatever its size.
        const bool leftover = hidden.hasMatch()
                                  ? reservation.match(hidden.captured(1)).hasMatch()
                                  : reservation.match(name).hasMatch() && file.size() == 0;
        if (leftover)
            QFile::remove(file.filePath());
    }
}

// Takes the player's current plan and turns the playhead into the start of a frame: the time
// becomes a frame number, a negative number becomes frame 0, and the number becomes seconds again.
// Without a plan it returns and emits nothing.
void StudioExportActions::copyFrame() {
    const std::shared_ptr<const StudioFramePlan> plan = player_.item();
    if (!plan)
        return;
    // The frame the player shows at its playhead, drawn again at the canvas size.
    const double seconds =
        plan->frameSeconds(std::max<int64_t>(0, plan->frameAt(player_.currentTime())));
    const QPointer<StudioExportActions> self(this);
    // The shared pointer keeps the plan alive while the worker draws, even if the player moves on
    // to another one.
    Async::run([plan, seconds] {
        return plan->makeSource()->frame(seconds);
    }).then(qApp, [self, seconds](QFuture<QImage> drawn) {
        QImage frame;
        try {
            // result() throws what the worker threw. The failure is reported and frameCopyFinished
            // emitted, and the clipboard keeps its content.
            frame = drawn.result();
        } catch (...) {
            HUD::show(QStringLiteral("Couldn't copy the frame"),
                      failureMessage(std::current_exception()), kWarning, kWarningSeconds);
            if (self)
                Q_EMIT self->frameCopyFinished();
            return;
        }
        // The size is captured apart from the image, for the message. Success is announced and
        // frameCopyFinished emitted when the copy itself is done, not when the frame has been
        // drawn.
        ImageExport::copyToPasteboard(ScreenImage{frame, 1.0})
            .then(qApp, [self, seconds, size = frame.size()] {
                HUD::show(QStringLiteral("Frame copied"),
                          QStringLiteral("%1 \u00D7 %2").arg(size.width()).arg(size.height()),
                          QStringLiteral("photo"), kOutcomeSeconds);
                TestLog::record(
                    QStringLiteral("studio-frame-copied"),
                    {{"time", seconds}, {"width", size.width()}, {"height", size.height()}});
                if (self)
                    Q_EMIT self->frameCopyFinished();
            });
    });
}
