/*
 * Opens editor windows for video files, at most one per file, and runs their exports. open()
 * probes the file on a worker, and the controller built afterwards joins model, player and bar
 * through callbacks. run() copies the model's choices and the player's range into a worker task,
 * whose result returns to the GUI thread for the clipboard and the message. closed_ and the
 * model's exporting flag together decide the controller's end: whichever of windowWillClose() and
 * finishExport() comes last deletes it.
 */
#include "recording/editor/VideoEditorWindowController.h"

#include "core/Async.h"
#include "core/Defaults.h"
#include "core/FailureMessage.h"
#include "core/Prefs.h"
#include "core/UserError.h"
#include "design/HUD.h"
#include "design/WindowKeeper.h"
#include "export/ImageExport.h"
#include "recording/editor/VideoEditorBar.h"
#include "recording/editor/VideoEditorModel.h"
#include "recording/editor/VideoEditorWindow.h"
#include "recording/editor/VideoPlayerView.h"
#include "util/FileUtil.h"
#include "util/MediaFiles.h"
#include "util/VideoInfo.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

namespace {

const QString kDone = QStringLiteral("checkmark.circle.fill");
const QString kWarning = QStringLiteral("exclamationmark.triangle.fill");
constexpr QSize kMinimumSize(820, 420);
constexpr QSize kLargestSize(1000, 680);

// The keeper is asked with this kind and the identity() of the path. Both must be the same in
// open() and openWindow(), or a window already open would not be found.
const QString kWindowKind = QStringLiteral("video-editor");

// Two names for one file count as the same video.
QString identity(const QString& path) {
    const QFileInfo info(path);
    // The canonical path resolves links but is empty for a file that does not exist, so the
    // cleaned absolute path stands in for it.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

QString nameBase(bool gif, const QDateTime& when) {
    return FileUtil::defaultBaseName(
        gif ? QStringLiteral("Screen Recording GIF") : QStringLiteral("Screen Recording"), when);
}

// True when `path` would land in `folder` or below it.
bool isInside(const QString& path, const QString& folder) {
    // The chosen file may not exist yet and would then have no canonical path, so its folder is
    // resolved instead. If either folder cannot be resolved, the answer is false.
    const QString dir = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (dir.isEmpty() || root.isEmpty())
        return false;
    // The added slash makes the match end at a folder name: with the root /data/lib, /data/lib/a
    // is inside but /data/lib2 is not.
    return dir == root || dir.startsWith(root + u'/');
}

QString askWithDialog(QWidget* parent, const QString& proposed, bool gif) {
    const QString filter =
        gif ? QStringLiteral("GIF image (*.gif)") : QStringLiteral("MPEG-4 movie (*.mp4)");
    return QFileDialog::getSaveFileName(parent, QString(), proposed, filter);
}

// What a finished export hands back to the GUI thread.
struct Exported {
    QString path;
    QString size; // the file size in words
};

} // namespace

// The library folder is passed as a function and asked for again at every Save As, so a folder
// that changes while a window is open is still respected.
VideoEditorWindowController::Services VideoEditorWindowController::Services::system(
    WindowKeeper& windows, std::function<QString()> libraryFolder, const Defaults& settings) {
    return Services{&windows, std::move(libraryFolder), askWithDialog,
                    [] { return QDateTime::currentDateTime(); }, &settings};
}

void VideoEditorWindowController::open(const Services& services, const QString& source, bool gif) {
    WindowKeeper& windows = *services.windows;
    const QString id = identity(source);
    // The window open on the video comes to the front; a video still being probed waits.
    if (windows.raise(kWindowKind, id) || windows.isPending(kWindowKind, id))
        return;
    // No window for what does not play: the file is probed (its first frame decoded) first.
    windows.setPending(kWindowKind, id, true);
    // No controller exists yet, so the continuation is bound to the keeper. It captures copies of
    // everything it needs, because open() has returned long before it runs.
    Async::run([source] {
        return VideoInfo::loadPlayable(source).has_value();
    }).then(&windows, [services, source, gif, id](QFuture<bool> probed) {
        services.windows->setPending(kWindowKind, id, false);
        bool playable = false;
        // The continuation takes the future rather than a bool, so it also runs when the probe
        // threw. result() throws again here, and the file then counts as not playable. The pending
        // mark is already cleared by then, so the user can try again.
        try {
            playable = probed.result();
        } catch (...) {
        }
        if (!playable) {
            HUD::show(QStringLiteral("Not a playable video"), QFileInfo(source).fileName(),
                      kWarning, 2.5);
            return;
        }
        // Asked a second time because the probe took a while; a window that appeared meanwhile is
        // raised instead of doubled.
        if (!services.windows->raise(kWindowKind, id))
            openWindow(services, source, gif);
    });
}

void VideoEditorWindowController::openWindow(const Services& services, const QString& source,
                                             bool gif) {
    // The controller has no parent. It ends through its own deleteLater() calls in
    // windowWillClose() and finishExport().
    auto* controller = new VideoEditorWindowController(services, source, gif);
    services.windows->opened(controller, controller->window_.get(), kWindowKind, identity(source));
}

// Members are initialised in the order of their declaration, so services_ is ready when the model
// reads the settings. The layout of the window takes over the player and the bar, which are made
// without a parent. window_ is declared after model_ and so destroyed before it, which keeps the
// model alive for as long as the bar that refers to it.
VideoEditorWindowController::VideoEditorWindowController(const Services& services,
                                                         const QString& source, bool gif)
    : services_(services)
    , windows_(services.windows)
    , source_(source)
    , model_(std::make_unique<VideoEditorModel>(gif, *services_.settings)) {
    player_ = new VideoPlayerView(source);
    // The actions are copied into the bar and into the window's handlers; the guarded pointer
    // turns a call that comes after the controller's end into nothing.
    QPointer<VideoEditorWindowController> self(this);
    VideoEditorActions actions{
        [self] {
            if (self)
                self->trim();
        },
        [self] {
            if (self)
                self->run(Destination::copy);
        },
        [self] {
            if (self)
                self->run(Destination::save);
        },
        [self] {
            if (self)
                self->run(Destination::saveAs);
        },
    };
    bar_ = new VideoEditorBar(*model_, actions);
    window_ = std::make_unique<VideoEditorWindow>(player_, bar_,
                                                  VideoEditorWindow::Handlers{
                                                      actions.save,
                                                      actions.saveAs,
                                                      actions.copy,
                                                      [this] { windowWillClose(); },
                                                      services_.windows->menuCommands(),
                                                  });
    window_->setWindowTitle(gif ? QStringLiteral("Edit GIF") : QStringLiteral("Edit Recording"));
    // The window is never narrower than the bar needs, so no control of the bar overlaps
    // another: the player asks for the rest of the minimum size.
    player_->setMinimumSize(kMinimumSize.width(),
                            kMinimumSize.height() - VideoEditorBar::barHeight);

    const QRect visible =
        WindowKeeper::area(WindowKeeper::Placement::pointerScreen, QRect(0, 0, 1280, 800));
    // Takes 85% of the screen area, held between the two limits. An area of 1440 x 900 gives 1224
    // x 765, cut to 1000 x 680; one of 900 x 450 gives 765 x 382, raised to 820 x 420. The minimum
    // is applied last and wins even on a smaller screen.
    const QSize size(
        std::max(kMinimumSize.width(), std::min(int(visible.width() * 0.85), kLargestSize.width())),
        std::max(kMinimumSize.height(),
                 std::min(int(visible.height() * 0.85), kLargestSize.height())));
    QRect frame(QPoint(0, 0), size);
    frame.moveCenter(visible.center());
    window_->setGeometry(frame);
    loadInfo();
}

VideoEditorWindowController::~VideoEditorWindowController() = default;

void VideoEditorWindowController::loadInfo() {
    // The worker gets its own copy of the path, since the controller may be deleted while the file
    // is read. The continuation is bound to the controller and is dropped in that case.
    const QString source = source_;
    Async::run([source]() -> std::optional<std::pair<VideoInfo, QString>> {
        const auto info = VideoInfo::load(source);
        if (!info)
            return std::nullopt;
        return std::make_pair(*info, MediaExport::fileSizeString(source));
    }).then(this, [this](const std::optional<std::pair<VideoInfo, QString>>& loaded) {
        if (!loaded)
            return; // the info line stays empty and the Mute toggle hidden
        const auto& [info, size] = *loaded;
        const QString dot = QStringLiteral("  \u00B7  ");
        model_->setHasAudio(info.hasAudio);
        model_->setInfoText(MediaExport::durationString(info.duration) + dot +
                            QString::number(info.naturalSize.width()) + QStringLiteral(" \u00D7 ") +
                            QString::number(info.naturalSize.height()) + dot + size);
    });
}

std::optional<MediaTimeRange> VideoEditorWindowController::selectedRange() const {
    // Before the file is probed there are no times to read. No range means the whole video to the
    // export.
    if (!player_->probe())
        return std::nullopt;
    const double duration = player_->duration();
    const double start = player_->startTime().value_or(0);
    const double end = player_->endTime().value_or(duration);
    // With no trim the end is the duration, so an unknown or zero duration also stops here.
    if (!std::isfinite(start) || !std::isfinite(end) || end <= start)
        return std::nullopt;
    // A span that starts and ends within a hundredth of a second of the video's ends is
    // the whole video.
    if (start < 0.01 && (!std::isfinite(duration) || duration <= 0 || end > duration - 0.01))
        return std::nullopt;
    // The second value is a length, not an end: a trim from 2 s to 5 s gives {2, 3}. In a 10 s
    // video, 0.005 s to 9.995 s has already returned no range above.
    return MediaTimeRange{start, end - start};
}

void VideoEditorWindowController::trim() {
    if (!player_->canBeginTrimming())
        return;
    player_->pause();
    QPointer<VideoEditorWindowController> self(this);
    // The callback runs when the user ends the trim, perhaps much later, so it checks that the
    // controller still exists.
    player_->beginTrimming([self](bool confirmed) {
        if (!self || !confirmed)
            return; // a cancelled trim keeps the line it had
        const auto range = self->selectedRange();
        // Confirming the handles at both ends of the video selects the whole of it, and the line
        // of an earlier trim is cleared.
        if (!range) {
            self->model_->setTrimText(std::nullopt);
            return;
        }
        self->model_->setTrimText(
            QStringLiteral("Trimmed ") + MediaExport::durationString(range->start) +
            QStringLiteral(" to ") + MediaExport::durationString(range->start + range->duration));
    });
}

void VideoEditorWindowController::run(Destination destination) {
    // One export at a time. The menu's commands arrive here as well as the bar's, so the check
    // cannot be left to the bar's buttons.
    if (model_->exporting())
        return;
    const bool gif = model_->gif();
    const QString ext = gif ? QStringLiteral("gif") : QStringLiteral("mp4");
    const QString base = nameBase(gif, services_.now());
    QString chosen; // Save As only
    if (destination == Destination::saveAs) {
        const QString folder = Prefs::saveDirectory(*services_.settings);
        const QString proposed = QDir(folder).filePath(MediaFiles::freeName(folder, base, ext));
        chosen = services_.askDestination(window_.get(), proposed, gif);
        if (chosen.isEmpty())
            return;
        // The library's files belong to their items; an export never replaces one.
        if (isInside(chosen, services_.libraryFolder())) {
            HUD::show(QStringLiteral("Export failed"),
                      QStringLiteral("Files can't be saved into the library folder."), kWarning,
                      2.5);
            return;
        }
    }

    // Everything the export depends on is read here, on the GUI thread and after the dialog. Later
    // changes in the bar therefore affect only the next export.
    const auto range = selectedRange();
    const int fps = model_->gifFPS();
    const int maxWidth = model_->gifWidth();
    const MP4Quality quality = model_->quality();
    const bool mute = model_->mute();
    model_->setExporting(true);
    // Only the GIF export is given the progress callback; an MP4 export shows no fraction.
    model_->setProgress(gif ? std::optional<double>(0) : std::nullopt);
    player_->pause();

    QPointer<VideoEditorModel> model(model_.get());
    // Each report is queued to the GUI thread, where the model is touched. A report can arrive
    // after finishExport() has cleared the progress, or after the model has gone; the two checks
    // drop it then.
    MediaExport::Progress progress = [model](double fraction) {
        QMetaObject::invokeMethod(
            qApp,
            [model, fraction] {
                if (model && model->exporting())
                    model->setProgress(fraction);
            },
            Qt::QueuedConnection);
    };
    const QString source = source_;
    const QString folder = destination == Destination::copy
                               ? ImageExport::dragFolder()
                               : Prefs::saveDirectory(*services_.settings);
    // Captures copies and never uses the controller, as it runs on a worker.
    auto work = [=]() -> Exported {
        QString target = chosen;
        // Only Save As brings a path. The other destinations reserve a file here, asking for
        // access by the owner alone (0600) for a copy and reading by everyone (0644) for a saved
        // file.
        if (target.isEmpty()) {
            target = MediaFiles::reserveExportFile(folder, base, ext,
                                                   destination == Destination::copy ? 0600 : 0644);
        }
        try {
            if (gif)
                MediaExport::exportGIFBlocking(source, range, fps, maxWidth, target, progress);
            else
                MediaExport::exportMP4Blocking(source, range, quality, mute, target);
        } catch (...) {
            // A file reserved above is removed if nothing was written to it. A path the user chose
            // is left in place, since it may name a file that was there before. The exception goes
            // on to the continuation.
            if (chosen.isEmpty() && QFileInfo(target).size() == 0)
                QFile::remove(target);
            throw;
        }
        return {target, MediaExport::fileSizeString(target)};
    };
    // Bound to the controller, which must therefore outlive the export: windowWillClose() puts off
    // the deletion while one is running.
    export_ = Async::run(work).then(this, [this, destination, gif](QFuture<Exported> done) {
        try {
            // Throws again whatever the worker threw, so failures of the export end in the handler
            // below.
            const Exported exported = done.result();
            finishExport();
            if (destination == Destination::copy) {
                QGuiApplication::clipboard()->setMimeData(
                    MediaFiles::mimeDataForFile(exported.path));
                HUD::show(QStringLiteral("Copied %1 file").arg(gif ? "GIF" : "video"),
                          exported.size, kDone, 1.6);
            } else {
                HUD::show(QStringLiteral("Saved"),
                          QFileInfo(exported.path).fileName() + QStringLiteral("  \u00B7  ") +
                              exported.size,
                          kDone, 1.6);
            }
        } catch (...) {
            // The message is taken while the exception is still being handled. finishExport() is
            // called on this path too, or the editor would refuse every further export.
            const QString message = failureMessage(std::current_exception());
            finishExport();
            HUD::show(QStringLiteral("Export failed"), message, kWarning, 2.5);
        }
    });
}

// Clears the exporting flag first, so that progress reports still in the queue are ignored.
void VideoEditorWindowController::finishExport() {
    model_->setExporting(false);
    model_->setProgress(std::nullopt);
    // A window closed during the export let its controller live until now.
    if (closed_)
        deleteLater();
}

void VideoEditorWindowController::windowWillClose() {
    // A window can be closed more than once; the keeper must be told, and the deletion asked for,
    // a single time.
    if (closed_)
        return;
    closed_ = true;
    player_->pause();
    // The keeper may be gone when the application quits.
    if (windows_)
        windows_->closed(this);
    // This runs inside the close event of a window the controller owns, so the deletion waits for
    // the event loop. With an export running it is left to finishExport().
    if (!model_->exporting())
        deleteLater();
}
