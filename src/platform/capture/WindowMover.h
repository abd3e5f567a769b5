#pragma once

#include <QRect>
#include <memory>
#include <optional>

// Moves and resizes a top-level window of another application, the way a pager asks the
// window manager to (or directly, without one), and reads back what the window really got.
// Frames are root-window pixels with the window manager's decorations included, as
// WindowRecord::frame is. Each mover has its own connection: use one from one thread.
class WindowMover {
public:
    virtual ~WindowMover() = default;

    // A mover on the running X display; none without one.
    static std::unique_ptr<WindowMover> open();

    // The frame of client window `id` now; none when it is gone or unreadable.
    virtual std::optional<QRect> frame(quint64 id) = 0;
    // Asks for `frame` (position first, then size, in one request) and waits until the
    // window has been configured to that size, or at most `timeoutMs`; returns the frame
    // it has then, or none when it cannot be read.
    virtual std::optional<QRect> moveResize(quint64 id, const QRect& frame, int timeoutMs) = 0;
};
