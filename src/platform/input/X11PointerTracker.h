#pragma once

#include "platform/input/PointerTracker.h"

#include <atomic>
#include <thread>

// PointerTracker on a private X connection: xcb_query_pointer at each deadline and the raw
// presses of a RawInputReader, waited for with ppoll until the next deadline.
class X11PointerTracker final : public PointerTracker {
public:
    X11PointerTracker() = default;
    ~X11PointerTracker() override;

    bool start(Handlers handlers, double hz) override;
    void stop() override;

private:
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    int wakeFd_ = -1; // written by stop() to end a wait at once
};
