#pragma once

#include <QString>
#include <functional>
#include <optional>

// The interval-capture controller; the status item shows its progress.
// TODO(tools): the interval-capture run replaces this minimal form.
class IntervalCapture {
public:
    static IntervalCapture& shared();
    bool running() const { return false; }

    // Called on the GUI thread after each frame with the progress text, none when the run
    // ends.
    std::function<void(const std::optional<QString>&)> onProgress;

private:
    IntervalCapture() = default;
};
