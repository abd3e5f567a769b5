#include "platform/window/FloatingWindow.h"

#include "platform/window/QtX11.h"

#include <QWidget>
#include <initializer_list>
#include <vector>

namespace {
void setStates(QWidget* window, std::initializer_list<const char*> names) {
    xcb_connection_t* c = QtX11::connection();
    if (!c || !window || window->isVisible())
        return;
    const auto id = xcb_window_t(window->winId());
    // Qt merges its own states (above, for stay-on-top windows) with the ones found here.
    std::vector<xcb_atom_t> states;
    for (const char* name : names)
        if (const xcb_atom_t a = QtX11::atom(c, name))
            states.push_back(a);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, QtX11::atom(c, "_NET_WM_STATE"),
                        XCB_ATOM_ATOM, 32, uint32_t(states.size()), states.data());
    const uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, QtX11::atom(c, "_NET_WM_DESKTOP"),
                        XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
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
    // A desktop window: window managers keep those in their lowest layer, below every other
    // window, also when they show the desktop, and restack it among the other desktop windows.
    xcb_connection_t* c = QtX11::connection();
    if (!c || window->isVisible())
        return;
    const xcb_atom_t desktop = QtX11::atom(c, "_NET_WM_WINDOW_TYPE_DESKTOP");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()),
                        QtX11::atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &desktop);
    xcb_flush(c);
}

} // namespace FloatingWindow
