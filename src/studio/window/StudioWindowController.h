#pragma once

#include "background/BackgroundPictures.h"
#include "studio/model/StudioSettings.h"
#include "studio/render/StudioComposer.h"

#include <QFuture>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class Defaults;
class MediaProbeSource;
class QWidget;
class StudioExportActions;
class StudioFileChooser;
class StudioMediaEngine;
class StudioModel;
class StudioPlayer;
class StudioPlayerView;
class StudioRenderer;
class StudioWindow;
class WindowKeeper;

// The Studio editor: one window per video. Opening reads the video's facts, its cursor track
// and its project (or makes a new project) off the GUI thread, then shows the window with
// its model and player and builds the edited movie. The controller keeps the player in step
// with the project: a change of the composition key builds the movie again and installs it
// at the same source moment, any other change only swaps the preview's renderer. It maps the
// playhead between source and output time, plays and pauses, and saves the project when the
// window closes. GUI thread.
class StudioWindowController : public QObject {
    Q_OBJECT
public:
    // What the Studio asks of the rest of the application: the shell builds one and hands it
    // to every open (tests build their own). Each window keeps a copy.
    struct Services {
        // Where the Studio's windows and models are kept; it outlives every window.
        WindowKeeper* windows = nullptr;
        // The media work and file choosers of the model's actions; they outlive every window.
        std::function<StudioMediaEngine&()> media;
        std::function<StudioFileChooser&()> chooser;
        // Copies a video into the library: the copy, or none (the failure is shown).
        std::function<QFuture<std::optional<QString>>(const QString& path)> importForStudio;
        // The capture library's folder.
        std::function<QString()> libraryFolder;
        // Where a window's composition builds get the facts of their files.
        std::function<std::shared_ptr<MediaProbeSource>()> probes;
        // False: the players keep time without playing sound.
        bool sound = true;
        // The user defaults (the saved look, the GIF options) and the caches that background
        // fills draw from; they outlive every window.
        std::function<Defaults&()> defaults;
        std::function<BackgroundPictures()> pictures;
    };

    // Brings the window open on `source` (the same file by any name) to the front, or opens
    // the video in a new one over `services`. A second open of a file that is still being
    // read does nothing.
    static void open(const Services& services, const QString& source);
    // Asks for a video (the chooser of `services`), copies it into the library and opens the
    // copy.
    static void openVideoFromDisk(const Services& services);
    // A video named from outside the application (a link): a file of the library opens as it
    // is, any other as an imported copy, so that no link makes the Studio write beside a file
    // the user never handed it.
    static void openFromLink(const Services& services, const QString& path);
    // Opens through `windows` that have not reached their window yet.
    static int pendingOpens(const WindowKeeper& windows);

    // The project frame rate of a video track's nominal rate: rounded, halves away from
    // zero, within 24…60.
    static int frameRate(double nominal);

    // What opening reads beside the video, off the GUI thread.
    struct Opened {
        bool readable = false;
        double duration = 0;
        QSizeF sourceSize; // as displayed: a rotated recording stands upright
        int fps = 30;
        // The recording's frame at the playhead the window opens on (its start), shown until
        // the first edited movie is built; null when it cannot be decoded.
        QImage poster;
        std::shared_ptr<const CursorTrack> track;
        StudioSettings settings;
        bool hasCamera = false;
        // The project file held entries that were dropped; `backup` keeps its bytes.
        bool dropped = false;
        QString backup;
    };
    // `primaryFrame` is the screen frame the cursor track's region is measured against;
    // `fresh` the new project a video without a readable project starts from.
    static Opened read(const QString& source, const QRectF& primaryFrame,
                       const StudioSettings& fresh);
    // The camera recording beside a video: "<name without its last extension>.camera.mp4".
    static QString cameraFileFor(const QString& source);

    ~StudioWindowController() override;

    StudioModel& model() const { return *model_; }
    StudioPlayer& player() const { return *player_; }
    StudioWindow& window() const { return *window_; }
    // Export, Save As, Copy and Copy Frame of this window.
    StudioExportActions& exports() const { return *exports_; }
    // The composition installed in the player; null until the first build finishes.
    const std::shared_ptr<const StudioComposer::Result>& built() const { return built_; }
    // The composition key of the project `built()` was made from.
    const QString& builtKey() const { return builtKey_; }
    // A build or a renderer swap is running.
    bool rebuilding() const { return rebuilding_; }

    // Brings the player in step with the project: `movieChanged` builds the movie again;
    // otherwise only the preview's renderer is made again, unless the installed movie is not
    // the project's (a build failed or was overtaken), which then is built instead.
    void rebuild(bool movieChanged);
    // Moves the playhead to a source time.
    void seek(double source);
    void playPause();

Q_SIGNALS:
    // A rebuild finished (installed, or failed with a warning).
    void rebuilt();

private:
    StudioWindowController(const Services& services, std::unique_ptr<StudioModel> model,
                           std::optional<QString> camera);
    void observe(double outputSeconds);
    void install(uint64_t generation, std::shared_ptr<const StudioComposer::Result> result,
                 std::shared_ptr<const StudioRenderer> renderer, const QString& key);
    void buildFailed(uint64_t generation, const QString& reason);
    // The renderer a rebuild made, when that rebuild is still the latest and making it
    // worked (else it warns); null otherwise.
    std::shared_ptr<const StudioRenderer>
    current(uint64_t generation, QFuture<std::shared_ptr<const StudioRenderer>>& made);
    void windowWillClose();
    const EditTimeline& playingTimeline() const;

    Services services_;
    QPointer<WindowKeeper> windows_;
    std::unique_ptr<StudioModel> model_;
    std::optional<QString> camera_;
    std::shared_ptr<MediaProbeSource> probes_;
    StudioPlayer* player_;
    StudioPlayerView* playerView_;
    StudioExportActions* exports_;
    std::unique_ptr<StudioWindow> window_;
    std::shared_ptr<const StudioComposer::Result> built_;
    // The composition key of the settings `built_` was made from.
    QString builtKey_;
    // Counts rebuilds; a result whose number is not the latest is dropped.
    uint64_t generation_ = 0;
    // Counts only the builds that make a new movie: a look-only change that comes while a
    // new movie waits for its first frame keeps that movie, which is then still announced.
    uint64_t movieGeneration_ = 0;
    bool rebuilding_ = false;
    // A new item is being installed: its start is not the playhead.
    bool installing_ = false;
    bool closed_ = false;
};
