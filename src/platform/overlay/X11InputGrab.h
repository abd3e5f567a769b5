#pragma once

#include "platform/overlay/InputGrab.h"

#include <xcb/xcb.h>

// Active core grabs on Qt's own connection with owner events on: grabs belong to a client,
// so only Qt's connection keeps delivering events to every one of our windows normally.
class X11InputGrab : public InputGrab {
public:
    explicit X11InputGrab(xcb_connection_t* connection);
    ~X11InputGrab() override;

    Result grab(quintptr window) override;
    void release() override;

private:
    xcb_connection_t* connection_;
    bool pointer_ = false;
    bool keyboard_ = false;
};
