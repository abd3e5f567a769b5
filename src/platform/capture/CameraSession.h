#pragma once

#include "core/UserError.h"

#include <QImage>
#include <QString>
#include <functional>
#include <memory>

// One picture of a camera, decoded, with the host time (HostClock seconds) it was taken.
struct CameraFrame {
    QImage image; // RGB32
    double hostTime = 0;
};

// Why a camera could not be opened; the message is for the user.
class CameraError : public UserError {
public:
    enum class Kind { accessDenied, notFound, failed };
    CameraError(Kind kind, QString message)
        : UserError(std::move(message))
        , kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// A live camera or capture device. One reader per device: everything that shows or records
// its picture shares the session's frames (a device opens once). Frames are decoded once and
// go to the frame handler on the session's own reader thread, in order.
class CameraSession {
public:
    using FrameHandler = std::function<void(const CameraFrame&)>;

    virtual ~CameraSession() = default;

    // The V4L2 session (libavdevice): 1280 × 720 at 30 frames a second where the device
    // offers it, MJPEG or YUYV.
    static std::unique_ptr<CameraSession> create();

    // Opens `device` (a node such as /dev/video0 or its /dev/v4l/by-id link) and starts
    // reading. A running session on another device is stopped first; on the same device
    // nothing happens. Blocks while the device opens: call from a worker. Throws CameraError.
    virtual void start(const QString& device) = 0;
    // Ends the reader and closes the device, so its light goes off. No handler runs after
    // this returns. Idempotent; any thread.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

    // Who gets the frames from now on; an empty handler drops them. Any thread.
    virtual void setFrameHandler(FrameHandler handler) = 0;
};
