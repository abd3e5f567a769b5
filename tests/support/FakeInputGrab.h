#pragma once

#include "platform/overlay/InputGrab.h"

#include <memory>

// An input grab that answers what the test says and counts what it was asked.
struct FakeInputGrabState {
    InputGrab::Result answer = InputGrab::Result::grabbed;
    int grabs = 0;
    int releases = 0;
};

class FakeInputGrab final : public InputGrab {
public:
    explicit FakeInputGrab(std::shared_ptr<FakeInputGrabState> state)
        : state_(std::move(state)) {}
    Result grab(quintptr) override {
        ++state_->grabs;
        return state_->answer;
    }
    void release() override { ++state_->releases; }

private:
    std::shared_ptr<FakeInputGrabState> state_;
};
