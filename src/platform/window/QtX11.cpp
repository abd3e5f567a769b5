/*
 * Wraps xcb requests in blocking calls that wait for the reply, copy what is needed and free it.
 * The window manager and focus checks are built from root(), atom() and values(), which expect a
 * connection that is not null.
 */
#include "platform/window/QtX11.h"

#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace QtX11 {

xcb_connection_t* connection() {
    // Null before the application object exists as well as on other platforms. The connection
    // stays Qt's: callers must not close it.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t root(xcb_connection_t* c) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return screen ? screen->root : XCB_NONE;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    // The 0 asks the server to create a missing atom, so XCB_ATOM_NONE here means the request
    // failed.
    auto* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t a = reply->atom;
    free(reply);
    return a;
}

std::vector<uint32_t> values(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                             xcb_atom_t type) {
    std::vector<uint32_t> list;
    // The length limit counts 32-bit units: at most 65536 values are read.
    auto* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, type, 0, 1 << 16), nullptr);
    if (!reply)
        return list;
    if (reply->format == 32 && reply->type == type) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        // The reply length is in bytes: 12 bytes give 3 values.
        list.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return list;
}

bool windowManagerRunning(xcb_connection_t* c) {
    return !values(c, root(c), atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW).empty();
}

bool focusOnAProgram(xcb_connection_t* c) {
    if (!c)
        return true;
    auto* focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    if (!focus)
        return true;
    xcb_window_t window = focus->focus;
    free(focus);
    const xcb_window_t top = root(c);
    if (window == XCB_NONE || window == XCB_INPUT_FOCUS_POINTER_ROOT || window == top)
        return false;
    const std::vector<uint32_t> programs =
        values(c, top, atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    // The focus may be on a child of a program's window: walk up to the root.
    for (int depth = 0; depth < 32 && window != XCB_NONE && window != top; ++depth) {
        if (std::find(programs.begin(), programs.end(), window) != programs.end())
            return true;
        auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
        if (!tree)
            return true;
        window = tree->parent;
        free(tree);
    }
    return false;
}

void setBackground(xcb_connection_t* c, xcb_window_t window, uint32_t rgb) {
    if (!c || window == XCB_NONE)
        return;
    auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    if (!geometry)
        return;
    // At depth 32 the top byte is alpha: 0x282a34 becomes 0xff282a34, where a zero byte would be
    // transparent. Other depths keep the plain colour.
    const uint32_t pixel = (rgb & 0xffffff) | (geometry->depth == 32 ? 0xff000000u : 0u);
    free(geometry);
    xcb_change_window_attributes(c, window, XCB_CW_BACK_PIXEL, &pixel);
}

} // namespace QtX11
