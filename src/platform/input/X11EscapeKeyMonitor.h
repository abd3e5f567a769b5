#pragma once

#include "platform/input/EscapeKeyMonitor.h"

#include <QObject>
#include <memory>

class QSocketNotifier;
class RawInputReader;

// Esc from the raw key presses of a RawInputReader, read on the GUI thread.
class X11EscapeKeyMonitor : public QObject, public EscapeKeyMonitor {
public:
    X11EscapeKeyMonitor();
    ~X11EscapeKeyMonitor() override;

    bool start(std::function<void()> onEscape) override;
    void stop() override;

private:
    void readEvents();

    std::unique_ptr<RawInputReader> reader_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void()> onEscape_;
    uint32_t escapeKeycode_ = 0;
};
