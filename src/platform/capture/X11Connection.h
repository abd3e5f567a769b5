#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

// The capture back end's own connection to the X server named by $DISPLAY. libxcb is
// thread-safe, so worker threads share it. Requests whose errors matter are made checked
// and read here, so that errors never reach Qt's event queue.
class X11Connection {
public:
    // A connection of the caller's own to $DISPLAY (its events and errors are the caller's
    // alone, e.g. a capture thread's), or nullptr when no X server answers. The application
    // opens one for its screen source, window list and synthetic input and hands it to them.
    static std::unique_ptr<X11Connection> open();

    ~X11Connection();
    xcb_connection_t* get() const { return connection_; }
    xcb_screen_t* screen() const { return screen_; }
    xcb_window_t root() const { return screen_->root; }
    int screenNumber() const { return screenNumber_; }

    xcb_atom_t atom(const char* name);
    // The raw value of a property (any length), or nothing when it is absent or of
    // another type (`type` XCB_ATOM_ANY accepts all).
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)>
    property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) const;
    std::vector<uint32_t> cardinals(xcb_window_t window, const char* name, xcb_atom_t type);
    QByteArray bytes(xcb_window_t window, const char* name, xcb_atom_t type);
    // _NET_WM_NAME (UTF-8), else WM_NAME.
    QString title(xcb_window_t window);
    // Round trip: every request sent so far has been handled by the server.
    void sync() const;
    bool extensionPresent(xcb_extension_t* extension) const;

private:
    X11Connection(xcb_connection_t* connection, int screenNumber);
    // A new connection to `display`, or none when it cannot be opened or has no screen.
    static std::unique_ptr<X11Connection> connect(const QByteArray& display);
    xcb_connection_t* connection_;
    xcb_screen_t* screen_ = nullptr;
    int screenNumber_ = 0;
};

template <typename T> using XcbReply = std::unique_ptr<T, decltype(&free)>;
template <typename T> XcbReply<T> xcbReply(T* reply) {
    return XcbReply<T>(reply, &free);
}
