#pragma once

#include "studio/render/StudioFramePlan.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class FramePipeline;
class PlaybackClock;

// Plays the Studio's edited movie: the frames of a frame plan, drawn ahead of the playhead
// by workers into a short queue (decoded in order on a thread of their own, drawn by the
// renderer on a pool, scaled to the view's device pixels), and its sound through the audio
// output, whose clock the pictures follow; without an output device a monotonic clock runs.
// The GUI thread only takes the frame due and paints it.
//
// One plan at a time is the player's item. A new item starts paused at 0 with its status
// unknown until its first frame is drawn (ready) or cannot be (failed). A look-only change
// keeps the item and its sound and swaps the renderer: the position and the playing state
// stay, and a paused frame is drawn again. Seeks are exact: the frame shown at an output
// time is the plan's frame of that time (index = time × fps, rounded down). GUI thread.
class StudioPlayer : public QObject {
    Q_OBJECT
public:
    enum class Status { unknown, ready, failed };

    // `sound` false: the monotonic clock alone, for tests and machines without sound.
    explicit StudioPlayer(bool sound = true, QObject* parent = nullptr);
    ~StudioPlayer() override;

    // Makes `plan` the current item, paused at 0.
    void replaceItem(std::shared_ptr<const StudioFramePlan> plan);
    // The same composition drawn by another renderer (a look-only change).
    void replaceLook(std::shared_ptr<const StudioFramePlan> plan);
    const std::shared_ptr<const StudioFramePlan>& item() const { return plan_; }
    Status status() const { return status_; }
    // Why the item failed, when its failure said; none otherwise.
    const std::optional<QString>& error() const { return error_; }

    void play();
    void pause();
    // 1 while playing, 0 while paused.
    double rate() const { return playing_ ? 1 : 0; }
    bool isPlaying() const { return playing_; }
    // The playhead in output seconds.
    double currentTime() const;
    // The item's length in output seconds; 0 without an item.
    double duration() const;
    // Moves the playhead to `seconds` (clamped to the item) exactly; `done` runs once the
    // frame of that time is shown, or the seek was overtaken by another or by a new item.
    void seek(double seconds, std::function<void()> done = {});

    // The size frames are drawn at: the view's picture in device pixels. Empty: the canvas.
    void setTargetSize(QSize devicePixels);
    QSize targetSize() const { return target_; }
    // The frame to paint now; null before the first.
    const QImage& frame() const { return frame_; }
    // The output time of frame() (its frame's start).
    double frameTime() const { return frameTime_; }

    // Frames shown and frames whose time passed before they were drawn, since the last item.
    int framesShown() const { return shown_; }
    int framesDropped() const { return dropped_; }

    // Waits (handling events) until no seek is waiting for its frame; for tests and tools.
    bool waitForFrame(int timeoutMs = 10000);

Q_SIGNALS:
    void frameChanged();
    // The playhead, 30 times a second while playing and once after every seek.
    void timeChanged(double outputSeconds);
    void statusChanged();
    void playingChanged();

private:
    int64_t indexAt(double seconds) const;
    void restartFrames(int64_t index, bool continuous, bool standIn = false);
    // Frame `index` drawn: shown, counted and kept among the recent frames.
    void show(int64_t index, QImage image);
    void remember(int64_t index, const QImage& image);
    const QImage* recentFrame(int64_t index) const;
    // The recent frame nearest to `index`, when one is near enough to stand in for it.
    std::optional<int64_t> nearestRecent(int64_t index) const;
    // Frames are drawn again from the playhead on (a new look, a new size); a paused
    // player draws its frame again.
    void redraw();
    void tick();
    void setStatus(Status status);
    void reachedEnd();

    bool sound_;
    std::unique_ptr<FramePipeline> pipeline_;
    std::unique_ptr<PlaybackClock> clock_;
    std::shared_ptr<const StudioFramePlan> plan_;
    Status status_ = Status::unknown;
    std::optional<QString> error_;
    bool playing_ = false;
    QSize target_;
    QImage frame_;
    double frameTime_ = 0;
    int64_t shownIndex_ = -1;
    // The frame a paused player waits for (a seek, a new look, a new size); -1: none.
    int64_t awaited_ = -1;
    std::function<void()> seekDone_;
    std::deque<std::pair<int64_t, QImage>> recent_; // newest first
    int shown_ = 0;
    int dropped_ = 0;
    QTimer ticker_;   // takes due frames
    QTimer observer_; // the 30 Hz playhead
};
