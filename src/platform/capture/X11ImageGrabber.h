#pragma once

#include <QImage>
#include <QMutex>
#include <QRect>
#include <memory>
#include <optional>
#include <vector>
#include <xcb/xcb.h>

class X11Connection;

// Reads pixels of a window or pixmap into a QImage (RGB32). Uses a shared-memory segment
// (MIT-SHM) when the server offers one to this client, else a plain GetImage.
//
// A grabber that lends (a recording's frames, dropped once encoded) hands the segment of a
// large grab (a whole screen) to the image instead of copying out of it: the server writes
// the pixels once and nobody copies or page-faults 30 MB again. The segment comes back for
// the next grab when the last copy of the image is gone. A grabber that copies (stills,
// which a card, the library or an editor may keep for long) copies the pixels out and
// keeps the segment, so that a kept image never holds one.
class X11ImageGrabber {
public:
    enum class Segments { copy, lend };
    explicit X11ImageGrabber(X11Connection* connection, Segments segments = Segments::copy);
    ~X11ImageGrabber();
    X11ImageGrabber(const X11ImageGrabber&) = delete;
    X11ImageGrabber& operator=(const X11ImageGrabber&) = delete;

    // `rect` in the drawable's own coordinates; a null image when the server refuses
    // (outside the drawable, drawable gone) or its pixel format is not 32 bits per pixel.
    QImage grab(xcb_drawable_t drawable, const QRect& rect, uint8_t depth);
    bool usesSharedMemory() const { return shmUsable_; }
    // Keeps `owner` (the connection's owner) alive until the last image that holds a segment
    // is gone: such images may outlive this grabber (a recording's frames still queued for
    // its encoder), and giving their segment back talks to the server.
    void keepAlive(std::shared_ptr<void> owner) { pool_->owner = std::move(owner); }

private:
    struct Segment {
        uint32_t xid = 0;
        uint8_t* data = nullptr;
        size_t size = 0;
    };
    // Segments attached on both sides and free for the next grab. Shared with the images
    // that hold a segment, which give it back from whatever thread drops them last.
    struct Pool {
        xcb_connection_t* connection = nullptr;
        std::shared_ptr<void> owner;
        QMutex mutex;
        std::vector<Segment> free;
        ~Pool();
        void giveBack(const Segment& segment);
        std::optional<Segment> take(size_t bytes);
        static void release(xcb_connection_t* connection, const Segment& segment);
    };
    struct Loan {
        std::shared_ptr<Pool> pool;
        Segment segment;
    };

    std::optional<Segment> makeSegment(size_t bytes);
    QImage grabShared(xcb_drawable_t drawable, const QRect& rect);
    QImage grabPlain(xcb_drawable_t drawable, const QRect& rect);
    // Sets the padding byte of each pixel to opaque, in place (server byte order in).
    void makeOpaque(uint8_t* data, const QRect& rect) const;
    QImage toImage(const uint8_t* data, const QRect& rect) const;

    X11Connection* connection_;
    Segments segments_;
    QMutex mutex_;
    bool shmUsable_ = false;
    bool lsbFirst_ = true;
    int bitsPerPixel_ = 0;
    std::shared_ptr<Pool> pool_;
};
