#pragma once

#include <functional>
#include <memory>

// Watches for the Esc key anywhere on the desktop without taking the keyboard: no grab, only
// Esc is looked at, and no key is stored. Used while a short countdown runs.
class EscapeKeyMonitor {
public:
    virtual ~EscapeKeyMonitor() = default;
    // Starts watching; `onEscape` runs on the GUI thread for each Esc press. False when the
    // display offers no way to watch (then Esc simply does nothing).
    virtual bool start(std::function<void()> onEscape) = 0;
    virtual void stop() = 0;

    // The monitor for the running display.
    static std::unique_ptr<EscapeKeyMonitor> create();
};
