/*
 * Opens a throwaway XCB connection to the display named in DISPLAY and returns a sentence for the
 * first obstacle met: no name set, or a name that does not answer.
 */
#include "platform/display/DisplayConnection.h"

#include <xcb/xcb.h>

namespace DisplayConnection {

std::optional<QString> problem() {
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) {
        if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            return QStringLiteral("Vistrel needs an X11 display; this Wayland session offers "
                                  "none (DISPLAY is not set).");
        return QStringLiteral("Vistrel needs an X11 display, and DISPLAY is not set.");
    }
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    const int error = xcb_connection_has_error(connection);
    // xcb_connect returns an object even on failure, so it is released on both outcomes, after its
    // error has been read.
    xcb_disconnect(connection);
    if (error != 0)
        return QStringLiteral("Vistrel cannot connect to the X11 display \"%1\".")
            .arg(QString::fromLocal8Bit(display));
    return std::nullopt;
}

} // namespace DisplayConnection
