#pragma once

#include "platform/media/MediaReader.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class PlaybackClock;
class QLabel;
class QPushButton;
class QThreadPool;
class QTimer;
class ToolButton;
class VideoTimeline;

// Plays one video file: frames are decoded on a worker of their own and painted here, the
// sound plays through PlaybackClock, whose clock the pictures follow. Under the picture a
// control row holds play/pause, the time and a timeline. Trimming shows two yellow handles
// on the timeline; Return or the Trim button confirms, Esc or Cancel cancels. A confirmed
// trim becomes the playback range (startTime() to endTime()), which playback keeps to.
// GUI thread.
class VideoPlayerView : public QWidget {
    Q_OBJECT
public:
    explicit VideoPlayerView(const QString& path, QWidget* parent = nullptr);
    ~VideoPlayerView() override;

    // Known once loaded() has been emitted; none when the file cannot be played.
    bool isLoaded() const { return loaded_; }
    const std::optional<MediaProbe>& probe() const { return probe_; }
    double duration() const { return probe_ ? probe_->duration : 0; }

    void play();
    void pause();
    bool isPlaying() const;
    double position() const;
    void seek(double seconds);
    void setMuted(bool muted);

    // The confirmed playback range; none where it is not set (the media's start or end).
    std::optional<double> startTime() const { return start_; }
    std::optional<double> endTime() const { return end_; }

    // Trimming needs a loaded, playable file that is not trimming already.
    bool canBeginTrimming() const;
    // Shows the handles over the current range; `done` is called once with true (confirmed)
    // or false (cancelled).
    void beginTrimming(std::function<void(bool confirmed)> done);
    bool isTrimming() const { return static_cast<bool>(trimDone_); }
    // Moves the handles while trimming (seconds, kept in order and inside the media).
    void setTrimHandles(double start, double end);
    // Ends trimming: a confirmed trim sets the playback range to the handles.
    void finishTrimming(bool confirmed);

    // The frame painted now; null before the first one.
    const QImage& currentFrame() const { return frame_; }
    // Waits (spinning the event loop) until no frame is being decoded, for tests.
    void waitForFrame(int timeoutMs = 5000);

Q_SIGNALS:
    // The file has been read (probe() set) or found unplayable (probe() none).
    void loaded();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    void opened(const std::optional<MediaProbe>& probe);
    void tick();
    void requestFrame(double seconds);
    void frameDecoded(const std::optional<QImage>& frame);
    void updateControls();
    QRect pictureRect() const;
    double rangeStart() const { return start_.value_or(0); }
    double rangeEnd() const { return end_.value_or(duration()); }

    QString path_;
    std::optional<MediaProbe> probe_;
    bool loaded_ = false;
    std::shared_ptr<struct FrameWorker> worker_;
    QThreadPool* pool_;
    std::unique_ptr<PlaybackClock> clock_;
    QTimer* timer_;
    QImage frame_;
    bool decoding_ = false;
    std::optional<double> wanted_; // a frame asked for while another was decoding
    std::optional<double> start_;
    std::optional<double> end_;
    std::function<void(bool)> trimDone_;
    bool muted_ = false;

    QWidget* controls_;
    ToolButton* playButton_;
    QLabel* timeLabel_;
    VideoTimeline* timeline_;
    QPushButton* cancelTrim_;
    QPushButton* confirmTrim_;
};
