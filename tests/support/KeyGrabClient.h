#pragma once

#include <QString>
#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

// A second X client that grabs key combinations on the root window, as another program's
// global shortcut or a window manager's key binding does, and counts the presses it gets.
class KeyGrabClient {
public:
    explicit KeyGrabClient(const QString& display)
        : connection_(xcb_connect(display.toLocal8Bit().constData(), nullptr))
        , root_(xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root) {}
    ~KeyGrabClient() { xcb_disconnect(connection_); }
    KeyGrabClient(const KeyGrabClient&) = delete;
    KeyGrabClient& operator=(const KeyGrabClient&) = delete;

    // False when the key is not on the keyboard or another client holds the combination.
    bool grab(xcb_keysym_t keysym, uint16_t mods) {
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection_);
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
        const xcb_keycode_t code = codes ? codes[0] : 0;
        std::free(codes);
        xcb_key_symbols_free(symbols);
        if (!code)
            return false;
        xcb_generic_error_t* error = xcb_request_check(
            connection_, xcb_grab_key_checked(connection_, 0, root_, mods, code,
                                              XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        std::free(error);
        return error == nullptr;
    }

    // The key presses that reached this client since the last call.
    int pressesSeen() {
        int presses = 0;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            if ((event->response_type & 0x7f) == XCB_KEY_PRESS)
                ++presses;
            std::free(event);
        }
        return presses;
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t root_;
};
