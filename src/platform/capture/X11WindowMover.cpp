/*
 * Moves and resizes a window by its outer frame and reports the frame it ended up with.
 * moveResize() takes the frame extents off the wanted size, listens for the client's configure
 * events, sends the request, then polls until the size arrives or time runs out. frame() adds the
 * extents back when measuring, so callers see outer rectangles in both directions. Events are
 * taken straight off this object's own connection, and those that don't concern the move are
 * dropped.
 */
#include "platform/capture/X11WindowMover.h"

#include "platform/capture/X11Connection.h"

#include <QElapsedTimer>
#include <QThread>

namespace {
// _NET_MOVERESIZE_WINDOW's first field: gravity, which of x, y, width and height are given,
// and the source (2: a pager or other tool acting for the user).
constexpr uint32_t kNorthWestGravity = 1;
constexpr uint32_t kAllFields = (1u << 8) | (1u << 9) | (1u << 10) | (1u << 11);
constexpr uint32_t kFromTool = 2u << 12;
// After a configure of another size (a size hint refused ours), more may follow shortly.
constexpr int kSettleMs = 100;
} // namespace

std::unique_ptr<WindowMover> WindowMover::open() {
    std::unique_ptr<X11Connection> connection = X11Connection::open();
    if (!connection)
        return nullptr;
    return std::make_unique<X11WindowMover>(std::move(connection));
}

X11WindowMover::X11WindowMover(std::unique_ptr<X11Connection> connection)
    : connection_(std::move(connection)) {}

X11WindowMover::~X11WindowMover() = default;

// Asked anew for each move, so a window manager that starts or stops in between is noticed.
bool X11WindowMover::managed() {
    return !connection_->cardinals(connection_->root(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW)
                .empty();
}

std::vector<uint32_t> X11WindowMover::extents(uint32_t window) {
    std::vector<uint32_t> values =
        connection_->cardinals(window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
    if (values.size() != 4)
        values.assign(4, 0);
    return values;
}

std::optional<QRect> X11WindowMover::frame(quint64 id) {
    xcb_connection_t* c = connection_->get();
    const auto window = xcb_window_t(id);
    auto geometry = xcbReply(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    auto origin = xcbReply(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, window, connection_->root(), 0, 0), nullptr));
    if (!geometry || !origin)
        return std::nullopt;
    QRect rect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    const std::vector<uint32_t> e = extents(window);
    rect.adjust(-int(e[0]), -int(e[2]), int(e[1]), int(e[3]));
    return rect;
}

std::optional<QRect> X11WindowMover::moveResize(quint64 id, const QRect& frame, int timeoutMs) {
    xcb_connection_t* c = connection_->get();
    const auto window = xcb_window_t(id);
    const std::vector<uint32_t> e = extents(window);
    // The request carries the client's size: an 800x600 frame with extents 1, 1, 30, 1 asks for
    // 798x569. The floor of 1 is needed because X refuses a zero width or height.
    const int width = std::max(1, frame.width() - int(e[0] + e[1]));
    const int height = std::max(1, frame.height() - int(e[2] + e[3]));

    // Hear the client's own configure notifications on this connection.
    const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // Selected before the move is requested, or its notification could be missed. The checked form
    // waits for the server's answer, which also shows whether the window still exists.
    xcb_generic_error_t* error = xcb_request_check(
        c, xcb_change_window_attributes_checked(c, window, XCB_CW_EVENT_MASK, &events));
    if (error) {
        free(error);
        return std::nullopt; // the window is gone
    }

    if (managed()) {
        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = connection_->atom("_NET_MOVERESIZE_WINDOW");
        message.data.data32[0] = kNorthWestGravity | kAllFields | kFromTool;
        // Negative positions keep their two's complement bits through the cast, as the 32-bit
        // message fields expect.
        message.data.data32[1] = uint32_t(frame.x());
        message.data.data32[2] = uint32_t(frame.y());
        message.data.data32[3] = uint32_t(width);
        message.data.data32[4] = uint32_t(height);
        xcb_send_event(c, 0, connection_->root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    } else {
        const uint32_t values[] = {uint32_t(frame.x()), uint32_t(frame.y()), uint32_t(width),
                                   uint32_t(height)};
        xcb_configure_window(c, window,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             values);
    }
    xcb_flush(c);

    QElapsedTimer clock;
    clock.start();
    // With a timeout of 1000, a wrong size at 300 ms cuts the deadline to 400; another at 350
    // moves it to 450. One at 950 would give 1050, but the loop condition still stops at 1000.
    qint64 settleUntil = timeoutMs;
    bool done = false;
    while (!done && clock.elapsed() < std::min<qint64>(settleUntil, timeoutMs)) {
        xcb_generic_event_t* event = xcb_poll_for_event(c);
        if (!event) {
            if (xcb_connection_has_error(c))
                return std::nullopt;
            QThread::msleep(5);
            continue;
        }
        // The mask strips the bit that marks events sent by another client, so a window manager's
        // synthetic ConfigureNotify counts too.
        if ((event->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY) {
            auto* configure = reinterpret_cast<xcb_configure_notify_event_t*>(event);
            if (configure->window == window) {
                if (configure->width == width && configure->height == height)
                    done = true;
                else
                    settleUntil = clock.elapsed() + kSettleMs;
            }
        }
        free(event);
    }
    // Let the window manager finish its own bookkeeping (frame extents, stacking).
    connection_->sync();
    // Running out of time is not a failure: the result is the frame measured now, which may differ
    // from the one asked for.
    return this->frame(id);
}
