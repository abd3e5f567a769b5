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
//
// A grab can be asked for (ask) and its reply read later (take), so that it travels to the
// server together with other requests: one round trip for all of them.
class X11ImageGrabber {
    struct Segment {
        uint32_t xid = 0;
        uint8_t* data = nullptr;
        size_t size = 0;
    };

public:
    enum class Segments { copy, lend };
    // `kept`: free segments kept for later grabs (two: one per screen of a usual desk). A
    // recording keeps a ring as large as the frames it may have in flight: a fresh segment
    // costs thousands of page faults on both sides of it.
    explicit X11ImageGrabber(X11Connection* connection, Segments segments = Segments::copy,
                             size_t kept = 2);
    ~X11ImageGrabber();
    X11ImageGrabber(const X11ImageGrabber&) = delete;
    X11ImageGrabber& operator=(const X11ImageGrabber&) = delete;

    // A grab sent to the server whose reply has not been read yet. Destroyed unread, it
    // reads the reply then: its segment may not take another grab before the server has
    // written it.
    class Request {
    public:
        Request() = default;
        Request(Request&& other) noexcept { *this = std::move(other); }
        Request& operator=(Request&& other) noexcept;
        ~Request();
        bool pending() const { return grabber_ != nullptr; }

    private:
        friend class X11ImageGrabber;
        X11ImageGrabber* grabber_ = nullptr;
        QRect rect_;
        std::optional<Segment> segment_; // none: a plain GetImage
        unsigned int sequence_ = 0;
    };

    // `rect` in the drawable's own coordinates; a null image when the server refuses
    // (outside the drawable, drawable gone) or its pixel format is not 32 bits per pixel.
    QImage grab(xcb_drawable_t drawable, const QRect& rect, uint8_t depth);
    // grab() in two halves: ask sends the request (nothing is waited for), take waits for
    // its reply and gives the image. A request that could not be sent takes a null image.
    Request ask(xcb_drawable_t drawable, const QRect& rect, uint8_t depth);
    QImage take(Request& request);
    // Waits for the reply of a grab that is no longer wanted.
    void drop(Request& request);
    bool usesSharedMemory() const { return shmUsable_; }
    // Keeps `owner` (the connection's owner) alive until the last image that holds a segment
    // is gone: such images may outlive this grabber (a recording's frames still queued for
    // its encoder), and giving their segment back talks to the server.
    void keepAlive(std::shared_ptr<void> owner) { pool_->owner = std::move(owner); }

private:
    // Segments attached on both sides and free for the next grab. Shared with the images
    // that hold a segment, which give it back from whatever thread drops them last.
    struct Pool {
        xcb_connection_t* connection = nullptr;
        std::shared_ptr<void> owner;
        size_t kept = 2;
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
    // The reply of `request`; the image when `keep`.
    QImage takeShared(Request& request, bool keep);
    QImage takePlain(Request& request, bool keep);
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
