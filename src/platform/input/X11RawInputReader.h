#pragma once

#include "platform/input/RawInputReader.h"

struct xcb_connection_t;

// RawInputReader over XInput 2 raw events selected on the root window: raw events reach
// every client that asks for them, whatever window has the focus or a grab.
class X11RawInputReader final : public RawInputReader {
public:
    // Takes ownership of a working connection whose root has the events selected.
    X11RawInputReader(xcb_connection_t* connection, uint8_t xinputOpcode);
    ~X11RawInputReader() override;
    X11RawInputReader(const X11RawInputReader&) = delete;
    X11RawInputReader& operator=(const X11RawInputReader&) = delete;

    int fileDescriptor() const override;
    std::vector<RawInputEvent> readPending() override;
    std::optional<QPoint> pointer() override;
    uint32_t keycode(uint32_t keysym, uint32_t fallback) override;

private:
    xcb_connection_t* connection_;
    uint8_t xinputOpcode_;
    uint32_t root_;
};
