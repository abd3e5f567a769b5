#pragma once

#include "platform/media/SegmentWriter.h"

#include <QFuture>
#include <QMutex>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class CameraFrameTap;

// Writes the camera frames of one Studio recording to "<base>.camera-raw.mp4": H.264 at the
// camera's pixel size and width × height × 5 bits per second, a key frame every half second
// and one at each start of a segment of the screen recording (so the camera track can be cut
// close to any time, and exactly where a segment starts), frames at their capture times. The
// file's time 0 is its first frame, taken at firstHostTime(). Frames come from the bubble's
// tap on the camera's reader thread; a frame the encoder has no room for is dropped, never
// waited for. Nothing is reported while recording: failures only drop frames.
class CameraRecorder {
public:
    CameraRecorder(CameraFrameTap& tap, QString url);
    ~CameraRecorder();

    // Removes any file at the url and attaches to the tap.
    void start();
    // Detaches, lets the frame being handled finish, and completes the file on a worker:
    // the url, or none when no frame came or the file could not be completed.
    QFuture<std::optional<QString>> stop();

    // Makes the first frame taken at or after a host time a key frame, so that a cut of the
    // track can begin there: called from any thread with the start of a segment of the
    // screen recording. Does nothing once the recorder is gone.
    std::function<void(double hostTime)> keyFrameRequest() const;

    // Host time (HostClock seconds) of the file's first frame; none before it.
    std::optional<double> firstHostTime() const;
    const QString& url() const { return url_; }

    // Bits per second of the raw file for frames of `size`.
    static double bitRate(QSize size) { return double(size.width()) * size.height() * 5; }
    // Seconds between key frames.
    static constexpr double keyFrameInterval = 0.5;

private:
    struct State;

    CameraFrameTap& tap_;
    QString url_;
    std::shared_ptr<State> state_;
};
