#pragma once

#include "platform/capture/CameraSession.h"

#include <QMutex>
#include <atomic>
#include <thread>

struct AVFormatContext;

// CameraSession over libavdevice's V4L2 input. The device is asked for MJPEG, then YUYV,
// at 1280 × 720 and 30 frames a second, and takes what it can offer when it has neither.
// A frame's host time is the driver's buffer time (on the monotonic clock, HostClock's, as
// libavdevice hands it on or converted back from the wall-clock time it made of it), else
// the time it was read.
class V4L2CameraSession final : public CameraSession {
public:
    V4L2CameraSession() = default;
    ~V4L2CameraSession() override;

    void start(const QString& device) override;
    void stop() override;
    bool isRunning() const override;
    void setFrameHandler(FrameHandler handler) override;

private:
    void run(AVFormatContext* input);
    void deliver(const CameraFrame& frame);

    mutable QMutex mutex_; // guards handler_, device_ and the thread's start and end
    FrameHandler handler_;
    QString device_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> running_{false};
};
