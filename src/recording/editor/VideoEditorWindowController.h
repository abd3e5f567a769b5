#pragma once

#include "export/MediaExport.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class Defaults;
class QWidget;
class VideoEditorBar;
class VideoEditorModel;
class VideoEditorWindow;
class VideoPlayerView;
class WindowKeeper;

// The simple trim-and-export video editor: one window per video file, a player with its
// own trimming, and a bar that exports the video, or its trimmed span, as an MP4 or an
// animated GIF to the clipboard, into the save folder or to a chosen file. Every export is a
// new file; the source and the library are never changed. GUI thread.
class VideoEditorWindowController : public QObject {
    Q_OBJECT
public:
    enum class Destination { copy, save, saveAs };

    // What the editor asks of the rest of the system: the shell builds one and hands it to
    // every open (tests build their own). Each window keeps a copy.
    struct Services {
        // Where the editor's windows are kept; it outlives every window.
        WindowKeeper* windows = nullptr;
        // The library folder: Save As never writes inside it.
        std::function<QString()> libraryFolder;
        // The Save As dialog: the chosen path, or empty when cancelled.
        std::function<QString(QWidget* parent, const QString& proposed, bool gif)> askDestination;
        // The time that export names carry.
        std::function<QDateTime()> now;
        // The user defaults the GIF options and the save folder are read from.
        const Defaults* settings = nullptr;

        // The save dialog and the clock of the system, with `windows`, `libraryFolder` and
        // `settings` (which must outlive every window).
        static Services system(WindowKeeper& windows, std::function<QString()> libraryFolder,
                               const Defaults& settings);
    };

    // Brings the window already open on `source` to the front (whatever `gif` says), or
    // opens one over `services` once the file is found playable on a worker (its first
    // frame decodes); otherwise "Not a playable video" and no window. `gif` selects GIF
    // output and the title "Edit GIF".
    static void open(const Services& services, const QString& source, bool gif);

    ~VideoEditorWindowController() override;

    const QString& sourceURL() const { return source_; }
    VideoEditorModel& model() const { return *model_; }
    VideoEditorWindow& window() const { return *window_; }
    VideoPlayerView& player() const { return *player_; }
    VideoEditorBar& bar() const { return *bar_; }

    // The bar's and the menu's actions.
    void trim();
    void run(Destination destination);
    // The trimmed span; none for the whole video (a span within 0.01 s of both ends).
    std::optional<MediaTimeRange> selectedRange() const;
    // The export now running, or the last one; for tests.
    QFuture<void> lastExport() const { return export_; }

private:
    VideoEditorWindowController(const Services& services, const QString& source, bool gif);
    static void openWindow(const Services& services, const QString& source, bool gif);
    void loadInfo();
    void windowWillClose();
    void finishExport();

    Services services_;
    QPointer<WindowKeeper> windows_;
    QString source_;
    std::unique_ptr<VideoEditorModel> model_;
    VideoPlayerView* player_;
    VideoEditorBar* bar_;
    std::unique_ptr<VideoEditorWindow> window_;
    QFuture<void> export_;
    bool closed_ = false;
};
