#pragma once

#include "platform/input/EscapeKeyMonitor.h"

#include <QObject>
#include <memory>

struct xcb_connection_t;
class QSocketNotifier;

// Esc from XInput2 raw key events selected on the root window of a private X connection.
// Raw events report every key press to any client without a grab.
class X11EscapeKeyMonitor : public QObject, public EscapeKeyMonitor {
public:
    X11EscapeKeyMonitor();
    ~X11EscapeKeyMonitor() override;

    bool start(std::function<void()> onEscape) override;
    void stop() override;

private:
    void readEvents();

    xcb_connection_t* connection_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void()> onEscape_;
    uint8_t xinputOpcode_ = 0;
    uint32_t escapeKeycode_ = 0;
};
