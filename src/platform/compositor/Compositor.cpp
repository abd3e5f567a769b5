/*
 * Answers whether windows can be blended with what lies beneath them. Without an application
 * object the answer is no; on Qt's xcb platform the X server is asked who owns the screen's
 * compositing selection, and other platforms count as yes.
 */
#include "platform/compositor/Compositor.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace Compositor {

namespace {
bool x11CompositorRunning() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return false;
    // The screen number of this connection: DISPLAY ":0.1" names screen 1.
    int screen = 0;
    const QByteArray display = qgetenv("DISPLAY");
    const int dot = display.lastIndexOf('.');
    // A dot counts only after the last colon: ":0.1" gives 1, while "my.host:0" stays at screen 0,
    // as does an unset DISPLAY.
    if (dot > display.lastIndexOf(':'))
        screen = std::atoi(display.constData() + dot + 1);
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    // The 1 asks for an existing atom only; if the name was never interned, nobody can own that
    // selection.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 1, uint16_t(name.size()), name.constData()), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t a = atom->atom;
    std::free(atom);
    if (a == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, a), nullptr);
    const bool running = owner && owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return running;
}
} // namespace

bool isRunning() {
    if (!qGuiApp)
        return false;
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return x11CompositorRunning();
    return true;
}

} // namespace Compositor
