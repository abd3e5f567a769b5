/*
 * Asks an X server about its window manager, tray, grabs, focus and pixels through XCB. Each
 * question opens a connection of its own, sends its requests, blocks for the replies and closes
 * the connection again, so no state is kept between calls. A display that cannot be reached gives
 * false or no colour.
 */
#include "support/X11Probe.h"

#include <QElapsedTimer>
#include <QThread>
#include <cstdlib>
#include <xcb/xcb.h>

namespace {
// Owns one connection and the first screen of its setup. `screen` stays null when connecting
// failed, so test it before using `c` for a request. xcb_connect returns an object even on
// failure, and that object must be disconnected too.
struct Connection {
    xcb_connection_t* c = nullptr;
    xcb_screen_t* screen = nullptr;
    explicit Connection(const QString& display) {
        c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        if (xcb_connection_has_error(c) == 0)
            screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    }
    ~Connection() { xcb_disconnect(c); }
    xcb_atom_t atom(const char* name) const {
        // The 0 asks the server to create the atom if nobody has used the name yet, so a missing
        // name is not an error.
        auto* reply = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : XCB_ATOM_NONE;
        free(reply);
        return a;
    }
};
} // namespace

namespace X11Probe {

bool windowManagerRunning(const QString& display) {
    Connection x(display);
    if (!x.screen)
        return false;
    auto* reply = xcb_get_property_reply(x.c,
                                         xcb_get_property(x.c, 0, x.screen->root,
                                                          x.atom("_NET_SUPPORTING_WM_CHECK"),
                                                          XCB_ATOM_WINDOW, 0, 1),
                                         nullptr);
    // The property holds one 32-bit window id, which is 4 bytes; when it is absent or of another
    // type, the length is 0.
    const bool found = reply && xcb_get_property_value_length(reply) == 4;
    free(reply);
    return found;
}

bool trayHostRunning(const QString& display) {
    Connection x(display);
    if (!x.screen)
        return false;
    auto* reply = xcb_get_selection_owner_reply(
        x.c, xcb_get_selection_owner(x.c, x.atom("_NET_SYSTEM_TRAY_S0")), nullptr);
    // The server answers for an unowned selection too, with no window as its owner.
    const bool found = reply && reply->owner != XCB_WINDOW_NONE;
    free(reply);
    return found;
}

bool inputFree(const QString& display) {
    xcb_connection_t* c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // A grab held by another client shows in the reply's status, not as a missing reply. Both
    // grabs are tried, and both must succeed.
    auto* keyboard = xcb_grab_keyboard_reply(
        c,
        xcb_grab_keyboard(c, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr);
    auto* pointer = xcb_grab_pointer_reply(c,
                                           xcb_grab_pointer(c, 0, root, 0, XCB_GRAB_MODE_ASYNC,
                                                            XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                                                            XCB_CURRENT_TIME),
                                           nullptr);
    // This local hides the C function of the same name, hence std::free below.
    const bool free = keyboard && keyboard->status == XCB_GRAB_STATUS_SUCCESS && pointer &&
                      pointer->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(keyboard);
    std::free(pointer);
    xcb_disconnect(c); // gives back whatever it took
    return free;
}

bool focusWithin(const QString& display, quint32 window) {
    Connection x(display);
    if (!x.screen)
        return false;
    auto* focus = xcb_get_input_focus_reply(x.c, xcb_get_input_focus(x.c), nullptr);
    xcb_window_t at = focus ? focus->focus : XCB_NONE;
    free(focus);
    // Climbs from the focused window through its parents. Reaching the root, or a query without a
    // reply, ends the climb with false, so asking for the root itself gives false as well.
    while (at != XCB_NONE && at != x.screen->root) {
        if (at == window)
            return true;
        auto* tree = xcb_query_tree_reply(x.c, xcb_query_tree(x.c, at), nullptr);
        at = tree ? tree->parent : XCB_NONE;
        free(tree);
    }
    return false;
}

std::optional<QColor> pixel(const QString& display, const QPoint& at) {
    Connection x(display);
    if (!x.screen)
        return std::nullopt;
    // Reads a 1 × 1 image of the root window with all planes. A point outside the screen makes the
    // request fail, which leaves no reply.
    auto* image = xcb_get_image_reply(x.c,
                                      xcb_get_image(x.c, XCB_IMAGE_FORMAT_Z_PIXMAP, x.screen->root,
                                                    int16_t(at.x()), int16_t(at.y()), 1, 1, ~0u),
                                      nullptr);
    if (!image)
        return std::nullopt;
    std::optional<QColor> color;
    // 24-bit TrueColor: one 32-bit pixel, blue in the lowest byte.
    if (xcb_get_image_data_length(image) >= 4) {
        const uint8_t* data = xcb_get_image_data(image);
        color = QColor(data[2], data[1], data[0]);
    }
    free(image);
    return color;
}

// The pixel is read before the clock is checked, so even a timeout of 0 gets one look. An
// unreadable pixel counts as a mismatch and is tried again. QColor's comparison includes the
// colour model and alpha, so `color` must be an opaque RGB colour.
bool waitForPixel(const QString& display, const QPoint& at, const QColor& color, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (pixel(display, at) != color) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(20);
    }
    return true;
}

} // namespace X11Probe
