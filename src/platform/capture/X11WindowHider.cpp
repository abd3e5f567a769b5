/*
 * Clears listed windows off the screen in the constructor and maps them again in the destructor,
 * so the object's lifetime is the length of the grab. Each window's two properties are read before
 * its unmap and kept in saved_, which the destructor walks to write them back ahead of each map.
 * The connection is held as a plain pointer and used by both ends, so it must outlive this object.
 */
#include "platform/capture/X11WindowHider.h"

#include "platform/capture/X11Connection.h"

#include <QThread>

namespace {
// Windows below ours belong to other clients, which repaint them after the unmap on
// their own time; this is how long they are given.
constexpr int settleMilliseconds = 60;

// Returns the property's raw bytes. The two properties saved here differ in type, so atoms are
// tried first and cardinals second. Only 32-bit items pass, since the destructor divides the byte
// count by 4: two atoms are 8 bytes and go back as 2 items.
QByteArray rawProperty(X11Connection* x, xcb_window_t window, const char* name) {
    auto reply = x->property(window, x->atom(name), XCB_ATOM_ATOM);
    if (!reply)
        reply = x->property(window, x->atom(name), XCB_ATOM_CARDINAL);
    if (!reply || reply->format != 32)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}
} // namespace

X11WindowHider::X11WindowHider(X11Connection* connection, const QList<quint64>& windows)
    : connection_(connection) {
    xcb_connection_t* c = connection_->get();
    for (quint64 id : windows) {
        const auto window = xcb_window_t(id);
        auto attributes = xcbReply(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
        // Windows that are gone or not on screen are not saved, so the destructor never maps one
        // that was hidden beforehand.
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        saved_.append({window, rawProperty(connection_, window, "_NET_WM_STATE"),
                       rawProperty(connection_, window, "_NET_WM_DESKTOP")});
        xcb_unmap_window(c, window);
    }
    // With nothing unmapped there is nothing to wait for.
    if (saved_.isEmpty())
        return;
    connection_->sync();
    QThread::msleep(settleMilliseconds);
}

X11WindowHider::~X11WindowHider() {
    xcb_connection_t* c = connection_->get();
    for (const Saved& s : saved_) {
        if (!s.state.isEmpty())
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, s.window,
                                connection_->atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                                uint32_t(s.state.size() / 4), s.state.constData());
        if (!s.desktop.isEmpty())
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, s.window,
                                connection_->atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32,
                                uint32_t(s.desktop.size() / 4), s.desktop.constData());
        xcb_map_window(c, s.window);
    }
    if (!saved_.isEmpty())
        connection_->sync();
}
