#pragma once

#include <QByteArray>
#include <QList>
#include <xcb/xcb.h>

class X11Connection;

// Takes our own windows off the screen for the length of a grab and puts them back.
// Windows are unmapped directly, so the toolkit's idea of them (visible, geometry) never
// changes. A window manager forgets a window's state when it is unmapped, so
// _NET_WM_STATE and _NET_WM_DESKTOP are written back before it is mapped again.
class X11WindowHider {
public:
    X11WindowHider(X11Connection* connection, const QList<quint64>& windows);
    ~X11WindowHider();
    X11WindowHider(const X11WindowHider&) = delete;
    X11WindowHider& operator=(const X11WindowHider&) = delete;

private:
    struct Saved {
        xcb_window_t window;
        QByteArray state;
        QByteArray desktop;
    };
    X11Connection* connection_;
    QList<Saved> saved_;
};
