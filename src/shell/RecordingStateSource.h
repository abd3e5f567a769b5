#pragma once

#include "recording/session/RecordingController.h"

#include <memory>
#include <optional>

// What the status item needs of the recording session: its elapsed time and the three
// commands of the recording menu. The application uses the recording controller; tests
// script their own.
class RecordingStateSource {
public:
    virtual ~RecordingStateSource() = default;
    // Seconds recorded so far, pauses excluded; none before a recording has started.
    virtual std::optional<double> elapsed() const = 0;
    // Stops the recording; with `discard` the finished recording is deleted.
    virtual void stop(bool discard) = 0;
    virtual void togglePause() = 0;

    // The recording controller itself; it must outlive the source.
    static std::unique_ptr<RecordingStateSource> live(RecordingController& controller);
};
