#pragma once

#include "platform/capture/ScreenFrameSource.h"
#include "platform/capture/X11ImageGrabber.h"
#include "platform/capture/X11WindowComposer.h"

#include <QMutex>
#include <QPoint>
#include <atomic>
#include <memory>
#include <thread>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

class X11Connection;

// ScreenFrameSource over xcb, on a connection of its own. A thread ticks on absolute
// CLOCK_MONOTONIC deadlines, at a raised priority where the system allows one. Each tick asks
// in one round trip what was drawn in the area (XDamage on the root), where the pointer is
// and, after an XFixes cursor change, the cursor image; while the screen keeps changing, the
// grab of the area (MIT-SHM, into a ring of segments) goes along, so a busy screen costs one
// round trip a frame and a still one a small request and no grab. The window list is read
// again only when the root's children were mapped, moved, restacked or went away. A
// complete tick is the screen as it is while no window of ours overlaps the area before and
// after the read, else composed without our windows, with the cursor drawn. The windows are
// redirected from the start, so that one of ours that moves or goes away leaves no trace on
// the screen or in other windows' contents.
class X11ScreenFrameSource final : public ScreenFrameSource {
public:
    // `connection` is this source's own; throws UserError when an extension it needs is
    // missing.
    X11ScreenFrameSource(std::unique_ptr<X11Connection> connection, ScreenFrameSettings settings);
    ~X11ScreenFrameSource() override;

    void start(FrameHandler onFrame, FailureHandler onFailure) override;
    void stop() override;
    void setIncludedWindows(const QList<quint64>& windows) override;
    bool lastFrameComposed() const override { return composed_; }

private:
    void run();
    // Reads the events of this connection into the flags below; `queued`: only those read
    // from the connection already (with replies), without asking the socket.
    void readEvents(bool queued = false);
    bool displayPresent();
    // Reads the window list again when it may have changed (or `always`).
    void refreshWindows(bool always);
    QList<quint64> includedWindows() const;
    // Whether any of the damage read by `cookie` lies in the area.
    bool damaged(xcb_xfixes_fetch_region_cookie_t cookie);
    // The tick's picture: `grab`, already asked for, or a grab now, unless a window of ours
    // lies over the area; then the area composed without them.
    QImage picture(X11ImageGrabber::Request grab, const QList<quint64>& included, double* hostTime);
    // Whether a window of ours that is left out lies over the area (or may still show in
    // another window's contents there); `shown` gets the windows a composed picture draws.
    bool leftOutOverArea(const QList<quint64>& included,
                         std::vector<X11WindowComposer::TopLevel>* shown) const;
    // Waits, boundedly, until no other window's contents over the area may show ours.
    void settle();
    void keepCursor(xcb_xfixes_get_cursor_image_cookie_t cookie);
    void drawCursor(QImage& image) const;
    bool nearArea(const QPoint& pointer) const;
    void fail(FrameSourceFailure failure, const QString& message);

    // Shared with the grabber's segments, which frames still queued elsewhere may hold.
    std::shared_ptr<X11Connection> connection_;
    ScreenFrameSettings settings_;
    std::unique_ptr<X11ImageGrabber> grabber_;
    std::unique_ptr<X11WindowComposer> composer_;
    uint32_t damage_ = 0;
    uint32_t region_ = 0;
    uint8_t xfixesEvents_ = 0;
    uint8_t randrEvents_ = 0;
    bool randr_ = false;

    mutable QMutex includedMutex_;
    QList<quint64> included_;

    FrameHandler onFrame_;
    FailureHandler onFailure_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> composed_{false};

    // The capture thread's own.
    bool cursorChanged_ = false;  // the cursor image changed since it was last read
    bool layoutChanged_ = false;  // the screen layout changed
    bool windowsChanged_ = false; // the root's children changed since the list was read
    std::vector<X11WindowComposer::TopLevel> windows_;
    double listedAt_ = 0;
    QPoint pointer_{-1000000, -1000000};
    QImage cursor_; // the cursor image, premultiplied
    QPoint hotspot_;
};
