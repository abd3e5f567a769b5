#include "platform/window/FloatingWindow.h"

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <initializer_list>
#include <vector>
#include <xcb/xcb.h>

namespace {
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t a = reply->atom;
    free(reply);
    return a;
}

xcb_connection_t* connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

std::vector<xcb_atom_t> atomList(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    std::vector<xcb_atom_t> atoms;
    auto* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, XCB_ATOM_ATOM, 0, 64), nullptr);
    if (!reply)
        return atoms;
    if (reply->format == 32) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        atoms.assign(values, values + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return atoms;
}

bool windowManagerRunning(xcb_connection_t* c, xcb_window_t root) {
    auto* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    const bool running = reply && xcb_get_property_value_length(reply) >= 4;
    free(reply);
    return running;
}

void setStates(QWidget* window, std::initializer_list<const char*> names) {
    xcb_connection_t* c = connection();
    if (!c || !window || window->isVisible())
        return;
    const auto id = xcb_window_t(window->winId());
    // Qt merges its own states (above, for stay-on-top windows) with the ones found here.
    std::vector<xcb_atom_t> states;
    for (const char* name : names)
        if (const xcb_atom_t a = atom(c, name))
            states.push_back(a);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                        uint32_t(states.size()), states.data());
    const uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL,
                        32, 1, &allDesktops);
    xcb_flush(c);
}
} // namespace

namespace FloatingWindow {

void prepare(QWidget* window) {
    setStates(window, {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR",
                       "_NET_WM_STATE_SKIP_PAGER"});
}

void prepareBelow(QWidget* window) {
    if (!window)
        return;
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    setStates(window, {"_NET_WM_STATE_BELOW", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR",
                       "_NET_WM_STATE_SKIP_PAGER"});
}

void lowerToDesktop(QWidget* window) {
    xcb_connection_t* c = connection();
    if (!c || !window || !window->isVisible())
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen || windowManagerRunning(c, screen->root))
        return;
    const auto id = xcb_window_t(window->winId());
    // The topmost desktop window, bottom to top order of the root's children.
    xcb_window_t desktop = XCB_NONE;
    const xcb_atom_t type = atom(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t desktopType = atom(c, "_NET_WM_WINDOW_TYPE_DESKTOP");
    if (auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr)) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        const int count = xcb_query_tree_children_length(tree);
        for (int i = 0; i < count; ++i) {
            if (children[i] == id)
                continue;
            const std::vector<xcb_atom_t> types = atomList(c, children[i], type);
            if (std::find(types.begin(), types.end(), desktopType) != types.end())
                desktop = children[i];
        }
        free(tree);
    }
    if (desktop != XCB_NONE) {
        const uint32_t values[] = {desktop, XCB_STACK_MODE_ABOVE};
        xcb_configure_window(c, id, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
                             values);
    } else {
        const uint32_t values[] = {XCB_STACK_MODE_BELOW};
        xcb_configure_window(c, id, XCB_CONFIG_WINDOW_STACK_MODE, values);
    }
    xcb_flush(c);
}

} // namespace FloatingWindow
