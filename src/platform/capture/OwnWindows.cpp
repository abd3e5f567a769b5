#include "platform/capture/OwnWindows.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

namespace OwnWindows {

QList<quint64> toHide(const QList<quint32>& included, const std::optional<QRect>& area) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return {};
    // Our windows live on the toolkit's connection; a round trip there makes sure the
    // server has handled every map and unmap before the grab looks at them.
    xcb_connection_t* c = x11->connection();
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

    QList<quint64> windows;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible() || !window->handle() ||
            included.contains(quint32(window->winId())))
            continue;
        if (area) {
            // Qt's geometry is in points; the root window counts device pixels.
            const QRectF frame = window->frameGeometry();
            const double dpr = window->devicePixelRatio();
            const QRectF pixels(frame.topLeft() * dpr, frame.size() * dpr);
            if (!pixels.intersects(QRectF(*area)))
                continue;
        }
        windows.append(window->winId());
    }
    return windows;
}

} // namespace OwnWindows
