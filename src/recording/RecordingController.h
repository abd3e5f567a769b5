#pragma once

#include <functional>

// The one recording controller; the status item follows its state.
// TODO(recording): starting, pausing and stopping recordings replace this minimal form.
class RecordingController {
public:
    enum class State { idle, preparing, recording, paused, finishing };

    static RecordingController& shared();
    State state() const { return state_; }

    // Called on the GUI thread with the new state on every change.
    std::function<void(State)> onStateChange;

private:
    RecordingController() = default;
    State state_ = State::idle;
};
