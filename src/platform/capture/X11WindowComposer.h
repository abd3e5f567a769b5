#pragma once

#include <QImage>
#include <QList>
#include <QRect>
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
// still shows them) from the first composed frame until the composer goes away.
// Calls come from one thread.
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

    // The viewable top-level windows, bottom first. Two round trips for windows seen before.
    std::vector<TopLevel> topLevels();

    // `area` (root coordinates) with `windows` drawn bottom first over the desktop picture;
    // a null image when the server refuses.
    QImage compose(const QRect& area, const std::vector<TopLevel>& windows);

private:
    struct Owner {
        xcb_window_t client = XCB_NONE;
        bool ours = false;
    };
    Owner ownerOf(xcb_window_t window);
    xcb_window_t clientOf(xcb_window_t window, int depth);
    bool redirect();
    xcb_render_pictformat_t formatOf(xcb_visualid_t visual) const;
    xcb_window_t overlayWindow();

    X11Connection* connection_;
    X11ImageGrabber* grabber_;
    uint32_t pid_ = 0;
    bool render_ = false;
    bool redirected_ = false;
    bool overlayKnown_ = false;
    xcb_window_t overlay_ = XCB_NONE;
    std::unordered_map<xcb_visualid_t, xcb_render_pictformat_t> formats_;
    std::unordered_map<xcb_window_t, Owner> owners_;
    // The drawing target, kept while the area's size stays.
    xcb_pixmap_t target_ = XCB_NONE;
    xcb_render_picture_t targetPicture_ = XCB_NONE;
    QSize targetSize_;
};
