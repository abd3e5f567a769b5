#pragma once

#include <QPoint>
#include <functional>
#include <memory>

// Follows the pointer for a recording on a thread of its own: samples its position on fixed
// deadlines of the host clock, and reports left and right button presses (never the wheel)
// and the times of key presses. Every time is HostClock seconds; positions are root-window
// pixels. The handlers run on the tracker's thread.
class PointerTracker {
public:
    struct Handlers {
        std::function<void(double time, QPoint at)> sample;
        // Where the pointer is when the press is handled.
        std::function<void(double time, QPoint at)> click;
        // The time alone: which key it was never leaves the tracker.
        std::function<void(double time)> key;
    };

    virtual ~PointerTracker() = default;

    // The tracker for the running display.
    static std::unique_ptr<PointerTracker> create();

    // Starts sampling `hz` times a second, the first sample at once. False when the display
    // offers no way to follow the pointer (then nothing is reported).
    virtual bool start(Handlers handlers, double hz) = 0;
    // Ends the thread; no handler runs once this returns.
    virtual void stop() = 0;
};
