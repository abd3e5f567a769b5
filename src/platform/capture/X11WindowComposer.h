#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QRegion>
#include <unordered_map>
#include <vector>
#include <xcb/render.h>
#include <xcb/xcb.h>

class X11Connection;
class X11ImageGrabber;

// The picture of an area as it would look without some top-level windows: each other
// window's own contents (Composite's window pixmaps) drawn with XRender in stacking order
// over the desktop picture, then read back. Used while a window of ours covers part of a
// recorded area: taking our windows off the screen for every one of 30 grabs a second
// would make them flicker.
//
// Without a compositing manager the windows are redirected (automatically, so the screen
// still shows them) from begin() until the composer goes away. A window that gets its own
// contents (at the redirect, when it is mapped or grows) starts with a copy of the screen
// beneath it, which holds any window of ours above it there; until its client has painted
// it again, those parts are "stale" and left out of composed pictures.
// Calls come from one thread; the DAMAGE and XFixes extensions must be initialised on the
// connection.
class X11WindowComposer {
public:
    // A top-level window (a child of the root: a client or its window manager's frame).
    struct TopLevel {
        xcb_window_t window = XCB_NONE;
        xcb_window_t client = XCB_NONE; // the application's window inside a frame, or itself
        QRect rect;                     // root coordinates, border included
        xcb_visualid_t visual = 0;
        uint8_t depth = 0;
        bool ours = false; // created by this process
    };

    X11WindowComposer(X11Connection* connection, X11ImageGrabber* grabber);
    ~X11WindowComposer();
    X11WindowComposer(const X11WindowComposer&) = delete;
    X11WindowComposer& operator=(const X11WindowComposer&) = delete;

    // Redirects the windows (once), so that each keeps its own contents from here on and a
    // window of ours that moves or goes away leaves nothing of itself on the screen.
    void begin();

    // The viewable top-level windows, bottom first. Two round trips for windows seen before.
    std::vector<TopLevel> topLevels();

    // Whether some window's contents over `area` may still hold a picture of ours (as of
    // the last topLevels()).
    bool stale(const QRect& area) const;
    // Whether windows are watched until their clients paint: only topLevels() follows that.
    bool watching() const { return !watches_.empty(); }
    // Whether the owner of every window of the last topLevels() is known; one that is not
    // (no process mark yet) is looked at again by the next topLevels().
    bool settled() const { return settled_; }

    // `area` (root coordinates) with `windows` drawn bottom first over the desktop picture;
    // a null image when the server refuses.
    QImage compose(const QRect& area, const std::vector<TopLevel>& windows);

private:
    struct Owner {
        xcb_window_t client = XCB_NONE;
        bool ours = false;
    };
    // A window whose contents may hold a picture of ours until its client paints again.
    struct Watch {
        uint32_t damage = 0;
        QRegion stale; // window coordinates
        QPoint origin; // the window's place on the root, as last listed
    };
    Owner ownerOf(xcb_window_t window);
    // Looks for the client (the window with WM_STATE) and our process id at and below
    // `window`.
    void inspect(xcb_window_t window, int depth, Owner* owner, bool* clientFound, bool* marked);
    void watchCovered(std::vector<TopLevel>& windows);
    // Takes what the clients of watched windows painted off their stale parts.
    void readPainted();
    void unwatch(xcb_window_t window);
    bool redirect();
    xcb_render_pictformat_t formatOf(xcb_visualid_t visual) const;
    xcb_window_t overlayWindow();

    X11Connection* connection_;
    X11ImageGrabber* grabber_;
    uint32_t pid_ = 0;
    bool render_ = false;
    bool redirected_ = false;
    bool overlayKnown_ = false;
    bool settled_ = true;
    xcb_window_t overlay_ = XCB_NONE;
    std::unordered_map<xcb_visualid_t, xcb_render_pictformat_t> formats_;
    std::unordered_map<xcb_window_t, Owner> owners_;
    uint32_t painted_ = XCB_NONE; // an XFixes region read back for each watched window
    std::unordered_map<xcb_window_t, QSize> sizes_; // other programs' windows, as last listed
    std::unordered_map<xcb_window_t, Watch> watches_;
    // The drawing target, kept while the area's size stays.
    xcb_pixmap_t target_ = XCB_NONE;
    xcb_render_picture_t targetPicture_ = XCB_NONE;
    QSize targetSize_;
};
