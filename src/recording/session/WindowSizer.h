#pragma once

#include <QFuture>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>

// Resizes the window picked for a recording to a standard video size before recording:
// the whole frame, decorations included, becomes the preset (so the recorded area is exactly
// that size), kept inside the free part of the screen. It works on a worker thread and tells
// the user in the message panel when the application held its window to another size.
class WindowSizer {
public:
    // What the sizer needs of the window system. Frames are global points, top-left origin,
    // decorations included. Called on a worker thread.
    class Windows {
    public:
        virtual ~Windows() = default;
        // The window's frame now; none when it is gone.
        virtual std::optional<QRectF> frame(quint32 id) = 0;
        // Asks for `frame` and returns the frame the window has afterwards; none when
        // it cannot be read.
        virtual std::optional<QRectF> moveResize(quint32 id, const QRectF& frame) = 0;
    };
    // The running display's windows (none without one). Reads the screen scale: call on
    // the GUI thread.
    static std::shared_ptr<Windows> systemWindows();

    explicit WindowSizer(std::shared_ptr<Windows> windows);

    // 1280 × 720, 1440 × 900, 1600 × 900, 1920 × 1080, 1080 × 1080, 1080 × 1350.
    static const QList<QSizeF>& presets();
    // "1920 × 1080": width and height truncated to whole points.
    static QString title(QSizeF size);

    // How far `now` lies from `picked`: the sum of the differences of left, top, width and
    // height. A window at 40 or more has moved or changed since it was picked.
    static double distance(const QRectF& picked, const QRectF& now);
    // The frame a window at `frame` is given for `size` on a screen whose free part is
    // `visible`: the size limited to the free part; the left and top edges stay unless the
    // window would leave the free part (the right and bottom limits win); left and top
    // rounded to whole points, halves away from zero.
    static QRectF target(const QRectF& frame, QSizeF size, const QRectF& visible);

    // Resizes window `id`, picked when its frame was `frame`, to `size` on a screen whose
    // free part is `visible`. The future gives the window's new frame, or none when nothing
    // was resized (the window is gone or has moved since) or the result is unreadable. Call
    // on the GUI thread; the message about a held size is shown there before the future ends.
    QFuture<std::optional<QRectF>> resize(quint32 id, const QRectF& frame, QSizeF size,
                                          const QRectF& visible);

private:
    std::shared_ptr<Windows> windows_;
};
