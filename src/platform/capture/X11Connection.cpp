/*
 * Wraps one xcb connection and its screen, and turns window properties into plain values. open()
 * and connect() return an object only when both the connection and the screen are usable, so the
 * other methods don't check them. The typed readers go through atom() for the property's name and
 * property() for its raw reply, and give an empty result when the property is missing or has
 * another type or format. These reads wait for the server's answer, apart from atom names already
 * cached.
 */
#include "platform/capture/X11Connection.h"

#include <QHash>
#include <QMutex>
#include <xcb/xcb_aux.h>

namespace {
// Guards the atom cache, which is shared by the connections of the whole process.
QMutex atomMutex;
} // namespace

std::unique_ptr<X11Connection> X11Connection::open() {
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return nullptr;
    return connect(display);
}

std::unique_ptr<X11Connection> X11Connection::connect(const QByteArray& display) {
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(display.constData(), &screenNumber);
    // xcb_connect reports failure through an error state on a non-null object, which still has to
    // be released with xcb_disconnect.
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return nullptr;
    }
    auto connection = std::unique_ptr<X11Connection>(new X11Connection(c, screenNumber));
    // The screen is null when the display has no screen of that number; the returning unique_ptr
    // then disconnects.
    if (!connection->screen_)
        return nullptr;
    return connection;
}

X11Connection::X11Connection(xcb_connection_t* connection, int screenNumber)
    : connection_(connection)
    , screen_(xcb_aux_get_screen(connection, screenNumber))
    , screenNumber_(screenNumber) {}

X11Connection::~X11Connection() {
    xcb_disconnect(connection_);
}

xcb_atom_t X11Connection::atom(const char* name) {
    // Atoms never change while the server runs; cache them per connection.
    static QHash<QPair<xcb_connection_t*, QByteArray>, xcb_atom_t> cache;
    // The connection is part of the key because different servers number the same name
    // differently.
    const auto key = qMakePair(connection_, QByteArray(name));
    {
        QMutexLocker lock(&atomMutex);
        if (auto it = cache.constFind(key); it != cache.constEnd())
            return *it;
    }
    // The lock is not held during the round trip. Two threads may ask for the same name at once,
    // but the server gives both the same atom, so the second insert changes nothing. The 0 makes
    // the server create a name it does not know yet.
    auto reply = xcbReply(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, uint16_t(strlen(name)), name), nullptr));
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    QMutexLocker lock(&atomMutex);
    cache.insert(key, atom);
    return atom;
}

XcbReply<xcb_get_property_reply_t> X11Connection::property(xcb_window_t window, xcb_atom_t name,
                                                           xcb_atom_t type) const {
    // The length counts 4-byte units, so 1 << 22 reads at most 16 MiB.
    auto reply = xcbReply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, name, type, 0, 1 << 22), nullptr));
    // A missing property still gets a reply, with type none, and a type mismatch gets one without
    // the value. Both become null here, so callers test only for null.
    if (reply && (reply->type == XCB_ATOM_NONE || (type != XCB_ATOM_ANY && reply->type != type)))
        reply.reset();
    return reply;
}

std::vector<uint32_t> X11Connection::cardinals(xcb_window_t window, const char* name,
                                               xcb_atom_t type) {
    auto reply = property(window, atom(name), type);
    if (!reply || reply->format != 32)
        return {};
    const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes: 16 bytes give 4 numbers. They are copied before the reply is
    // freed.
    return {data, data + xcb_get_property_value_length(reply.get()) / 4};
}

QByteArray X11Connection::bytes(xcb_window_t window, const char* name, xcb_atom_t type) {
    auto reply = property(window, atom(name), type);
    if (!reply || reply->format != 8)
        return {};
    // The explicit length matters, as property data need not end in a zero byte and may contain
    // some.
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

QString X11Connection::title(xcb_window_t window) {
    // The UTF-8 title is preferred; WM_NAME, whose STRING type is Latin-1, serves windows that set
    // only that.
    const QByteArray utf8 = bytes(window, "_NET_WM_NAME", atom("UTF8_STRING"));
    if (!utf8.isEmpty())
        return QString::fromUtf8(utf8);
    return QString::fromLatin1(bytes(window, "WM_NAME", XCB_ATOM_STRING));
}

void X11Connection::sync() const {
    // The server handles a connection's requests in order, so this reply proves that the earlier
    // ones are done.
    free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    // Nobody reads events on this connection: drop them (and the errors of unchecked
    // requests on windows that went away) so they do not pile up.
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(connection_))
        free(event);
}

bool X11Connection::extensionPresent(xcb_extension_t* extension) const {
    // xcb caches and owns this reply, so it must not be freed.
    const xcb_query_extension_reply_t* data = xcb_get_extension_data(connection_, extension);
    return data && data->present;
}
