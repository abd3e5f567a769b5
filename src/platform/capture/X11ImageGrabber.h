#pragma once

#include <QImage>
#include <QMutex>
#include <QRect>
#include <xcb/xcb.h>

class X11Connection;

// Reads pixels of a window or pixmap into a QImage (RGB32). Uses a shared-memory segment
// (MIT-SHM) when the server offers one to this client, else a plain GetImage.
class X11ImageGrabber {
public:
    explicit X11ImageGrabber(X11Connection* connection);
    ~X11ImageGrabber();
    X11ImageGrabber(const X11ImageGrabber&) = delete;
    X11ImageGrabber& operator=(const X11ImageGrabber&) = delete;

    // `rect` in the drawable's own coordinates; a null image when the server refuses
    // (outside the drawable, drawable gone) or its pixel format is not 32 bits per pixel.
    QImage grab(xcb_drawable_t drawable, const QRect& rect, uint8_t depth);
    bool usesSharedMemory() const { return shmUsable_; }

private:
    bool ensureSegment(size_t bytes);
    void releaseSegment();
    QImage grabShared(xcb_drawable_t drawable, const QRect& rect);
    QImage grabPlain(xcb_drawable_t drawable, const QRect& rect);
    QImage toImage(const uint8_t* data, const QRect& rect) const;

    X11Connection* connection_;
    QMutex mutex_;
    bool shmUsable_ = false;
    bool lsbFirst_ = true;
    int bitsPerPixel_ = 0;
    uint32_t segment_ = 0;
    int shmId_ = -1;
    uint8_t* shmData_ = nullptr;
    size_t shmSize_ = 0;
};
