#include "studio/window/StudioWindowController.h"

#include "core/Async.h"
#include "core/Defaults.h"
#include "core/FailureMessage.h"
#include "core/ScreenGeometry.h"
#include "core/TestLog.h"
#include "design/HUD.h"
#include "design/WindowKeeper.h"
#include "platform/media/MediaError.h"
#include "platform/media/MediaReader.h"
#include "platform/session/HeapMemory.h"
#include "studio/model/SmartZoom.h"
#include "studio/render/StudioExport.h"
#include "studio/render/StudioRenderer.h"
#include "studio/window/StudioExportActions.h"
#include "studio/window/StudioFileChooser.h"
#include "studio/window/StudioModel.h"
#include "studio/window/StudioPlayer.h"
#include "studio/window/StudioPlayerView.h"
#include "studio/window/StudioRootView.h"
#include "studio/window/StudioWindow.h"
#include "util/DecodingError.h"
#include "util/FileUtil.h"
#include "util/VideoInfo.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScreen>
#include <cmath>

namespace {

const QString kWarning = QStringLiteral("exclamationmark.triangle.fill");

// The Studio's windows are kept under this kind, by the identity of their video.
const QString kWindowKind = QStringLiteral("studio");

// Two names for one file count as the same video.
QString identity(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// True when `path` is in `folder` or below it.
bool isInside(const QString& path, const QString& folder) {
    const QString file = QFileInfo(path).canonicalFilePath();
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (file.isEmpty() || root.isEmpty())
        return false;
    return file.startsWith(root + u'/');
}

void importAndOpen(const StudioWindowController::Services& services, const QString& path) {
    services.importForStudio(path).then(qApp, [services](QFuture<std::optional<QString>> done) {
        std::optional<QString> copy;
        try {
            copy = done.result();
        } catch (...) {
            return; // the import shows its own failure
        }
        if (copy)
            StudioWindowController::open(services, *copy);
    });
}

// The end of the edited movie: the last piece's output end; 0 without pieces.
double movieEnd(const EditTimeline& timeline) {
    if (timeline.pieces().isEmpty())
        return 0;
    const EditTimeline::Piece& last = timeline.pieces().last();
    return last.outputStart + (last.sourceEnd - last.sourceStart) / last.rate;
}

} // namespace

int StudioWindowController::pendingOpens(const WindowKeeper& windows) {
    return windows.pendingCount(kWindowKind);
}

int StudioWindowController::frameRate(double nominal) {
    if (!std::isfinite(nominal))
        return 30;
    // std::round rounds halves away from zero.
    return int(std::clamp(std::round(nominal), 24.0, 60.0));
}

QString StudioWindowController::cameraFileFor(const QString& source) {
    // Only the last extension goes: Rec.final.mp4 gives Rec.final.camera.mp4.
    const QFileInfo info(source);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf('.');
    return info.dir().filePath((dot > 0 ? name.left(dot) : name) + QStringLiteral(".camera.mp4"));
}

StudioWindowController::Opened StudioWindowController::read(const QString& source,
                                                            const QRectF& primaryFrame,
                                                            const StudioSettings& fresh) {
    Opened opened;
    const std::optional<VideoInfo> info = VideoInfo::load(source);
    if (!info)
        return opened;
    opened.readable = true;
    opened.duration = info->duration;
    opened.sourceSize = QSizeF(info->displaySize());

    // A video track whose rate cannot be read plays at 30 frames a second.
    try {
        const std::unique_ptr<MediaReader> reader = MediaReader::open(source);
        if (reader->probe().hasVideo) {
            opened.fps = frameRate(reader->probe().frameRate);
            opened.poster = reader->frameAt(0).value_or(QImage());
        }
    } catch (const MediaError&) {
    }

    // The side files are read like any file from outside: a FIFO or device under their
    // name is refused at once rather than waited on.
    if (const auto cursor =
            FileUtil::readRegularFile(CursorTrack::fileFor(source), CursorTrack::kMaxFileBytes)) {
        try {
            opened.track =
                std::make_shared<const CursorTrack>(CursorTrack::fromJson(*cursor, primaryFrame));
        } catch (const std::exception&) {
            // A damaged track counts as none.
        }
    }

    const QString projectPath = StudioSettings::fileFor(source);
    QStringList problems;
    QByteArray bytes;
    bool decoded = false;
    if (QFileInfo::exists(projectPath) || QFileInfo(projectPath).isSymLink()) {
        QString error;
        if (const auto read =
                FileUtil::readRegularFile(projectPath, StudioSettings::kMaxFileBytes, &error)) {
            bytes = *read;
            try {
                opened.settings = StudioSettings::fromJson(bytes, &problems);
                opened.settings.fitToRecording(opened.duration, &problems);
                decoded = true;
            } catch (const DecodingError& error) {
                problems.append(error.message());
            }
        } else {
            problems.append(QStringLiteral("The project file could not be read: ") + error);
        }
    }
    if (!decoded) {
        // A new project starts from the recording: its own pointer is drawn when the
        // recorded one was hidden, and its clicks are zoomed into.
        opened.settings = fresh;
        if (opened.track) {
            opened.settings.setDrawCursor(opened.track->cursorHidden);
            opened.settings.setSegments(SmartZoom::segments(opened.track->clicks, opened.duration,
                                                            opened.settings.defaultZoom()));
        } else {
            opened.settings.setDrawCursor(false);
        }
    }
    if (!problems.isEmpty()) {
        // What could not be taken is kept before any save replaces the file.
        opened.dropped = true;
        if (!bytes.isEmpty() && !StudioSettings::keepBackup(source, bytes))
            opened.backup = QFileInfo(StudioSettings::backupFileFor(source)).fileName();
    }
    opened.hasCamera = QFileInfo(cameraFileFor(source)).isFile();
    return opened;
}

void StudioWindowController::open(const Services& services, const QString& source) {
    WindowKeeper& windows = *services.windows;
    const QString id = identity(source);
    // The window open on the video comes to the front; a file still being read for a window
    // waits for the first open instead of making another window.
    if (windows.raise(kWindowKind, id) || windows.isPending(kWindowKind, id))
        return;
    windows.setPending(kWindowKind, id, true);
    const QRectF primaryFrame = CursorTrack::primaryFrame();
    const StudioSettings fresh = StudioSettings::newProject(services.defaults());
    Async::run([source, primaryFrame, fresh] {
        return read(source, primaryFrame, fresh);
    }).then(&windows, [services, source, id](QFuture<Opened> done) {
        services.windows->setPending(kWindowKind, id, false);
        Opened opened;
        try {
            opened = done.result();
        } catch (...) {
        }
        if (!opened.readable) {
            HUD::show(QStringLiteral("Can't open this video in Studio"), kWarning, 2.5);
            return;
        }
        const StudioModel::Recording recording{source,     opened.duration, opened.sourceSize,
                                               opened.fps, opened.track,    opened.hasCamera};
        auto model = std::make_unique<StudioModel>(recording, opened.settings, services.media(),
                                                   services.chooser(), services.defaults(),
                                                   services.pictures(), *services.windows);
        auto* controller = new StudioWindowController(
            services, std::move(model),
            opened.hasCamera ? std::optional<QString>(cameraFileFor(source)) : std::nullopt);
        // The recording itself shows until its edited movie is built.
        controller->playerView_->setPlaceholder(opened.poster);
        services.windows->opened(controller, controller->window_.get(), kWindowKind, id);
        if (opened.dropped)
            HUD::show(QStringLiteral("Some edits in this project couldn't be read"),
                      opened.backup.isEmpty()
                          ? QString()
                          : QStringLiteral("The original was kept as ") + opened.backup,
                      kWarning, 2.5);
        controller->rebuild(true);
        VoiceActivity::analyzeAsync(source).then(
            controller, [controller](QFuture<std::optional<VoiceActivity>> analysed) {
                std::optional<VoiceActivity> voice;
                try {
                    voice = analysed.result();
                } catch (...) {
                }
                // Every write renews the preview, which draws with the voice.
                controller->model_->setVoice(voice);
            });
    });
}

void StudioWindowController::openVideoFromDisk(const Services& services) {
    StudioFileChooser::Request request;
    request.title = QStringLiteral("Open Video in Studio");
    request.message = QStringLiteral(
        "Choose a video to edit in Studio. Vistrel works on a copy; the original isn't changed.");
    request.folder = QDir::homePath();
    request.filter = QStringLiteral("Movies (*.mp4 *.m4v *.mov *.mkv *.webm *.avi)");
    const std::optional<QString> chosen = services.chooser().openFile(request);
    if (!chosen || chosen->isEmpty())
        return;
    importAndOpen(services, *chosen);
}

void StudioWindowController::openFromLink(const Services& services, const QString& path) {
    if (isInside(path, services.libraryFolder()))
        open(services, path);
    else
        importAndOpen(services, path);
}

StudioWindowController::StudioWindowController(const Services& services,
                                               std::unique_ptr<StudioModel> model,
                                               std::optional<QString> camera)
    : services_(services)
    , windows_(services.windows)
    , model_(std::move(model))
    , camera_(std::move(camera))
    , probes_(services_.probes()) {
    player_ = new StudioPlayer(services_.sound, this);
    playerView_ = new StudioPlayerView(*player_);
    exports_ = new StudioExportActions(*model_, *player_, services_.chooser(), this);
    // Quitting does not wait for an export: it stops, leaving no file behind.
    connect(qApp, &QCoreApplication::aboutToQuit, exports_, &StudioExportActions::cancelExport);
    QPointer<StudioWindowController> self(this);
    const auto exporting = [self](bool saveAs, bool copy) {
        return [self, saveAs, copy] {
            if (self)
                self->exports_->exportMovie(saveAs, copy);
        };
    };
    StudioActions actions{
        [self] {
            if (self)
                self->playPause();
        },
        exporting(false, false),
        exporting(true, false),
        exporting(false, true),
        [self] {
            if (self)
                self->exports_->copyFrame();
        },
    };
    auto* root = new StudioRootView(*model_, actions, playerView_);
    window_ = std::make_unique<StudioWindow>(root, StudioWindow::Handlers{
                                                       actions.playPause,
                                                       [self] {
                                                           if (self)
                                                               self->model_->deleteSelected();
                                                       },
                                                       [self] {
                                                           if (self)
                                                               self->windowWillClose();
                                                       },
                                                       actions.exportMovie,
                                                       actions.saveAs,
                                                       actions.copy,
                                                       services_.windows->menuCommands(),
                                                   });
    // On the screen under the pointer, else the primary one.
    QList<StudioWindow::ScreenArea> screens;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        screens.append({primary->geometry(), primary->availableGeometry()});
    if (QScreen* pointed = ScreenGeometry::screenWithMouse())
        screens.prepend({pointed->geometry(), pointed->availableGeometry()});
    window_->setGeometry(StudioWindow::frameFor(screens, QCursor::pos()));

    model_->setOnRebuild([self](bool movieChanged) {
        if (self)
            self->rebuild(movieChanged);
    });
    model_->setOnSeek([self](double t) {
        if (self)
            self->seek(t);
    });
    connect(player_, &StudioPlayer::timeChanged, this, &StudioWindowController::observe);
}

StudioWindowController::~StudioWindowController() {
    // The window's views hold the model: they go first.
    window_.reset();
    // Decoded frames and caches were freed with it: their pages go back to the system.
    HeapMemory::trimSoon();
}

const EditTimeline& StudioWindowController::playingTimeline() const {
    return built_ ? built_->timeline : model_->timeline();
}

void StudioWindowController::observe(double outputSeconds) {
    if (installing_ || closed_)
        return;
    // Output time first: views that read both see the source time follow it.
    model_->setOutputTime(outputSeconds);
    model_->setCurrentTime(playingTimeline().source(outputSeconds));
}

void StudioWindowController::rebuild(bool movieChanged) {
    // A closed window's requests, still on their way, change nothing.
    if (closed_)
        return;
    const uint64_t generation = ++generation_;
    rebuilding_ = true;
    const StudioSettings settings = model_->settings();
    const QString key = settings.compositionKey();
    QFuture<std::shared_ptr<const StudioRenderer>> renderer = model_->makePreviewRenderer();

    // A look-only change re-renders the installed movie only while that movie is the
    // project's: after a failed or overtaken build it would strand the edit, so the movie is
    // built instead.
    if (!movieChanged && built_ && builtKey_ == key) {
        renderer.then(this, [this, generation](QFuture<std::shared_ptr<const StudioRenderer>> f) {
            const std::shared_ptr<const StudioRenderer> made = current(generation, f);
            if (!made)
                return;
            model_->setPreviewRenderer(made);
            player_->replaceLook(
                std::make_shared<const StudioFramePlan>(StudioExport::composition(built_, made)));
            rebuilding_ = false;
            Q_EMIT rebuilt();
        });
        return;
    }

    ++movieGeneration_;
    const QList<CursorTrack::Click> clicks =
        model_->track() ? model_->track()->clicks : QList<CursorTrack::Click>();
    StudioComposer::buildAsync(model_->source(), settings, model_->duration(), clicks, camera_,
                               probes_)
        .then(this, [this, generation, renderer,
                     key](QFuture<std::shared_ptr<const StudioComposer::Result>> built) mutable {
            if (generation != generation_)
                return;
            std::shared_ptr<const StudioComposer::Result> result;
            try {
                result = built.result();
            } catch (...) {
                buildFailed(generation, failureMessage(std::current_exception()));
                return;
            }
            renderer.then(this, [this, generation, result,
                                 key](QFuture<std::shared_ptr<const StudioRenderer>> f) {
                if (const std::shared_ptr<const StudioRenderer> made = current(generation, f))
                    install(generation, result, made, key);
            });
        });
}

std::shared_ptr<const StudioRenderer>
StudioWindowController::current(uint64_t generation,
                                QFuture<std::shared_ptr<const StudioRenderer>>& made) {
    if (generation != generation_)
        return nullptr;
    try {
        return made.result();
    } catch (...) {
        buildFailed(generation, failureMessage(std::current_exception()));
        return nullptr;
    }
}

void StudioWindowController::install(uint64_t generation,
                                     std::shared_ptr<const StudioComposer::Result> result,
                                     std::shared_ptr<const StudioRenderer> renderer,
                                     const QString& key) {
    model_->setPreviewRenderer(renderer);
    const bool wasPlaying = player_->isPlaying();
    const double sourceTime = model_->currentTime();
    built_ = std::move(result);
    builtKey_ = key;
    // The new item starts at 0: the playhead stays where it is until the seek below.
    installing_ = true;
    player_->replaceItem(
        std::make_shared<const StudioFramePlan>(StudioExport::composition(built_, renderer)));
    installing_ = false;
    // The same source moment; one that the new edits cut away goes on at the next piece.
    const double output = built_->timeline.outputClamped(sourceTime);
    const uint64_t movie = movieGeneration_;
    player_->seek(output, [this, generation, movie, output, wasPlaying] {
        if (movie != movieGeneration_)
            return;
        model_->setOutputTime(output);
        if (wasPlaying)
            player_->play();
        if (generation == generation_)
            rebuilding_ = false;
        TestLog::record(QStringLiteral("studio-rebuilt"), {{"duration", built_->seconds()}});
        Q_EMIT rebuilt();
    });
}

void StudioWindowController::buildFailed(uint64_t generation, const QString& reason) {
    if (generation != generation_)
        return;
    rebuilding_ = false;
    // The player keeps what it shows; the next change of the project tries again.
    HUD::show(QStringLiteral("Couldn't update the preview"), reason, kWarning, 2.5);
    Q_EMIT rebuilt();
}

void StudioWindowController::seek(double source) {
    if (closed_)
        return;
    const double output = playingTimeline().outputClamped(source);
    player_->seek(output);
    model_->setCurrentTime(source);
    model_->setOutputTime(output);
    TestLog::record(QStringLiteral("studio-seek"), {{"source", source}});
}

void StudioWindowController::playPause() {
    if (closed_)
        return;
    if (player_->rate() != 0) {
        player_->pause();
        TestLog::record(QStringLiteral("studio-playback"),
                        {{"playing", false}, {"time", player_->currentTime()}});
        return;
    }
    // At the very end, Play starts the movie again.
    if (model_->outputTime() >= movieEnd(model_->timeline()) - 0.05)
        player_->seek(0);
    player_->play();
    TestLog::record(QStringLiteral("studio-playback"), {{"playing", player_->isPlaying()}});
}

void StudioWindowController::windowWillClose() {
    if (closed_)
        return;
    closed_ = true;
    player_->pause();
    disconnect(player_, &StudioPlayer::timeChanged, this, &StudioWindowController::observe);
    // Saves still waiting go first, then the project as it stands.
    model_->flushSave();
    const StudioSettings settings = model_->settings();
    const QString source = model_->source();
    Async::run([settings, source] { settings.save(source); });
    // The keeper may be gone when the application quits.
    if (windows_)
        windows_->closed(this);
    deleteLater();
}
