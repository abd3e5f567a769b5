/*
 * Builds a list of the viewable windows, topmost first, by asking the X server afresh on each
 * call. The stacking order comes from the root window's client list or, when that is empty, from
 * the root's children; describe() then turns each id into a record or rejects it. Which source was
 * used is passed along, because frame extents are read only for windows from the client list.
 * Windows can vanish between requests, so every reply is checked before use.
 */
#include "platform/capture/X11WindowList.h"

#include "platform/capture/X11Connection.h"

#include <algorithm>

std::unique_ptr<WindowList> WindowList::create(X11Connection& connection) {
    return std::make_unique<X11WindowList>(&connection);
}

X11WindowList::X11WindowList(X11Connection* connection)
    : connection_(connection) {}

QList<WindowRecord> X11WindowList::windows() {
    xcb_connection_t* c = connection_->get();
    // Bottom to top in both sources.
    std::vector<uint32_t> order =
        connection_->cardinals(connection_->root(), "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW);
    const bool managed = !order.empty();
    if (!managed) {
        auto tree =
            xcbReply(xcb_query_tree_reply(c, xcb_query_tree(c, connection_->root()), nullptr));
        if (tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            order.assign(children, children + xcb_query_tree_children_length(tree.get()));
        }
    }
    QList<WindowRecord> result;
    // Both sources run bottom to top, so walking backwards puts the topmost window first.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (auto record = describe(*it, managed))
            result.append(*record);
    return result;
}

std::optional<WindowRecord> X11WindowList::describe(xcb_window_t window, bool managed) {
    xcb_connection_t* c = connection_->get();
    auto attributes =
        xcbReply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    // A null reply means the window has gone. Input-only windows have no picture of their own, and
    // ones that are not viewable show nothing.
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
        attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
        return std::nullopt;

    WindowRecord record;
    record.id = window;
    const std::vector<uint32_t> types =
        connection_->cardinals(window, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM);
    for (uint32_t type : types)
        if (type == connection_->atom("_NET_WM_WINDOW_TYPE_DESKTOP") ||
            type == connection_->atom("_NET_WM_WINDOW_TYPE_DOCK"))
            record.ordinaryLayer = false;
    // Override-redirect windows, such as menus and tooltips, bypass the window manager's
    // placement.
    if (attributes->override_redirect)
        record.ordinaryLayer = false;
    const std::vector<uint32_t> states =
        connection_->cardinals(window, "_NET_WM_STATE", XCB_ATOM_ATOM);
    if (std::count(states.begin(), states.end(), connection_->atom("_NET_WM_STATE_HIDDEN")))
        return std::nullopt;

    if (const auto pid = connection_->cardinals(window, "_NET_WM_PID", XCB_ATOM_CARDINAL);
        !pid.empty())
        record.pid = qint32(pid.front());
    const QByteArray wmClass = connection_->bytes(window, "WM_CLASS", XCB_ATOM_STRING);
    const QList<QByteArray> classParts = wmClass.split('\0');
    // WM_CLASS holds two strings, each ended by a zero byte: "xterm\0XTerm\0" splits into "xterm",
    // "XTerm" and an empty part, and index 1 is the class.
    if (classParts.size() >= 2)
        record.ownerName = QString::fromLocal8Bit(classParts.at(1));
    record.title = connection_->title(window);
    // The full 32-bit range maps to 0 to 1, so 0x7fffffff gives about 0.5. Without the property
    // the record keeps its default.
    if (const auto opacity =
            connection_->cardinals(window, "_NET_WM_WINDOW_OPACITY", XCB_ATOM_CARDINAL);
        !opacity.empty())
        record.alpha = double(opacity.front()) / double(0xffffffffu);

    auto geometry = xcbReply(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    // A window's geometry is relative to its parent, which may be a window manager's frame, so its
    // corner is translated to root coordinates.
    auto origin = xcbReply(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, window, connection_->root(), 0, 0), nullptr));
    if (geometry && origin) {
        QRect frame(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        const std::vector<uint32_t> extents =
            managed ? connection_->cardinals(window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL)
                    : std::vector<uint32_t>{};
        // A client at (101, 130) of 798x569 with extents 1, 1, 30, 1 becomes a frame at (100, 100)
        // of 800x600.
        if (extents.size() == 4) // left, right, top, bottom
            frame.adjust(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
        record.frame = frame;
    }
    return record;
}
