#pragma once

#include "platform/capture/WindowMover.h"

#include <cstdint>
#include <vector>

class X11Connection;

// WindowMover over EWMH's _NET_MOVERESIZE_WINDOW (north-west gravity: the position is the
// frame's outer corner) when a window manager runs, else a ConfigureWindow of the client
// itself. The read-back waits for the client's ConfigureNotify.
class X11WindowMover final : public WindowMover {
public:
    explicit X11WindowMover(std::unique_ptr<X11Connection> connection);
    ~X11WindowMover() override;

    std::optional<QRect> frame(quint64 id) override;
    std::optional<QRect> moveResize(quint64 id, const QRect& frame, int timeoutMs) override;

private:
    bool managed();
    // left, right, top, bottom; zeros when the window has none.
    std::vector<uint32_t> extents(uint32_t window);

    std::unique_ptr<X11Connection> connection_;
};
