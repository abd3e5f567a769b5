#pragma once

#include <QString>
#include <functional>
#include <optional>

// The interval-capture controller; the status item shows its progress.
// TODO(tools): the interval-capture run replaces this stand-in, which only records start().
class IntervalCapture {
public:
    static IntervalCapture& shared();

    // True while a run is set up or in progress.
    bool running = false;
    // A stop request, read by the run between frames.
    bool cancelled = false;

    // Asks for the options, then runs the captures; returns at once.
    void start();

    // Called on the GUI thread after each frame with the progress text, none when the run
    // ends.
    std::function<void(const std::optional<QString>&)> onProgress;

private:
    IntervalCapture() = default;
};
