#pragma once

#include "platform/capture/CameraSession.h"

#include <QMutex>
#include <functional>

// Hands every camera frame of the bubble's session to at most one receiver (the camera
// recorder of a Studio recording); without one, frames are dropped. Frames arrive on the
// session's reader thread. The receiver is swapped under a lock and called outside it, so a
// slow receiver never holds the lock.
class CameraFrameTap {
public:
    using Receiver = std::function<void(const CameraFrame&)>;

    // Replaces the receiver; an empty one detaches. Any thread.
    void setReceiver(Receiver receiver);
    // Called with each frame, on the reader thread.
    void deliver(const CameraFrame& frame);
    // Waits until a frame being handed over has been handled: after setReceiver({}) and
    // drain(), the old receiver is no longer running.
    void drain();

private:
    QMutex lock_;
    Receiver receiver_;
    // Held while a frame is handed over; drain() takes it once.
    QMutex delivering_;
};
