#pragma once

#include <QDateTime>
#include <QFuture>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class MediaImport;
struct ImportedMedia;
class QScreen;

// The one recording controller; the status item follows its state.
// TODO(recording): starting, pausing and stopping recordings replace this stand-in, which
// stays idle and only records toggle(), togglePause() and stop().
class RecordingController {
public:
    enum class State { idle, preparing, recording, paused, finishing };

    static RecordingController& shared();
    State state() const { return state_; }

    // When the current recording started; none before a start.
    std::optional<QDateTime> startDate() const { return startDate_; }
    // Seconds recorded so far, pauses excluded; 0 before a start.
    double elapsed() const { return 0; }

    // Set before stop(): the finished recording is deleted instead of kept.
    bool discardOnStop = false;

    // Stops a recording or paused session; otherwise nothing.
    void stop();
    // Stops a recording, starts one when idle (a GIF when `gif`), else nothing.
    void toggle(bool gif);
    // Starts a recording (a GIF when `gif`) of `region` (global points) on `screen`, chosen
    // already, so no area selection is shown again.
    void start(bool gif, const QRectF& region, QScreen* screen);
    // Pauses a running recording or resumes a paused one.
    void togglePause();
    // Adds an existing video or GIF file to the library and shows its quick-access card;
    // true when it was added (a failure has been shown). See MediaImport.
    QFuture<bool> importMedia(const QString& path);
    // Copies a video into the library for the Studio: the copy, or none (failure shown).
    QFuture<std::optional<QString>> importForStudio(const QString& path);

    // Shows the quick-access card of an imported file; set by the shell, which owns the cards.
    std::function<void(const ImportedMedia&)> presentImport;

    // Called on the GUI thread with the new state on every change.
    std::function<void(State)> onStateChange;

private:
    RecordingController();
    ~RecordingController();
    MediaImport& importer();

    std::unique_ptr<MediaImport> importer_; // made on first use, with the shared library
    State state_ = State::idle;
    std::optional<QDateTime> startDate_;
};
