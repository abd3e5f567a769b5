#pragma once

#include "platform/capture/WindowList.h"

#include <xcb/xcb.h>

class X11Connection;

// WindowList over EWMH: _NET_CLIENT_LIST_STACKING for the order, _NET_WM_NAME, _NET_WM_PID,
// WM_CLASS and _NET_FRAME_EXTENTS for the fields. Without a window manager the root
// window's mapped children are listed instead.
class X11WindowList : public WindowList {
public:
    explicit X11WindowList(X11Connection* connection);
    QList<WindowRecord> windows() override;

private:
    std::optional<WindowRecord> describe(xcb_window_t window, bool managed);
    X11Connection* connection_;
};
