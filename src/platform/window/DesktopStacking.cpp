/*
 * Compares where the kept windows lie in the X stacking order with the desktop windows and the
 * rest, and requests a move for those out of place. keep() starts the root watch and makes the
 * first check; afterwards the native event filter turns changes of the root's stacking list into
 * queued calls of check(). Each check reads the order afresh, inPlace_ holds the last result, and
 * placed() fires when that turns from false to true.
 */
#include "platform/window/DesktopStacking.h"

#include "platform/window/QtX11.h"

#include <QCoreApplication>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

namespace {
// Bottom to top: the window manager's stacking list, or the root's children without one.
std::vector<uint32_t> stackingOrder(xcb_connection_t* c, xcb_window_t root, bool managed) {
    // Both sources list the lowest window first, so in check() a larger index means higher up. A
    // failed query gives an empty list.
    if (managed)
        return QtX11::values(c, root, QtX11::atom(c, "_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
    std::vector<uint32_t> order;
    if (auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr)) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        order.assign(children, children + xcb_query_tree_children_length(tree));
        free(tree);
    }
    return order;
}

// A window may list several types; the desktop type counts at any position.
bool isDesktop(xcb_connection_t* c, xcb_window_t window, xcb_atom_t type, xcb_atom_t desktop) {
    const std::vector<uint32_t> types = QtX11::values(c, window, type, XCB_ATOM_ATOM);
    return std::find(types.begin(), types.end(), desktop) != types.end();
}

// Puts `window` just above `sibling`, or at the bottom without one.
void restack(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, xcb_window_t sibling,
             bool managed) {
    // A managed window may sit inside a frame and is then no sibling of the other clients, so the
    // request goes to the root, where the manager receives it.
    if (managed) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = QtX11::atom(c, "_NET_RESTACK_WINDOW");
        event.data.data32[0] = 2; // from a pager: managers honour those
        event.data.data32[1] = sibling;
        event.data.data32[2] = sibling != XCB_NONE ? XCB_STACK_MODE_ABOVE : XCB_STACK_MODE_BELOW;
        xcb_send_event(c, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    } else if (sibling != XCB_NONE) {
        // xcb takes the values in the order of the mask bits: the sibling comes before the stack
        // mode.
        const uint32_t values[] = {sibling, XCB_STACK_MODE_ABOVE};
        xcb_configure_window(c, window, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
                             values);
    } else {
        const uint32_t values[] = {XCB_STACK_MODE_BELOW};
        xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, values);
    }
}
} // namespace

DesktopStacking::DesktopStacking(QObject* parent)
    : QObject(parent) {}

DesktopStacking::~DesktopStacking() {
    watchRoot(false);
}

void DesktopStacking::keep(const QList<QWidget*>& windows) {
    windows_.clear();
    for (QWidget* window : windows)
        if (window)
            windows_.append(window);
    xcb_connection_t* c = QtX11::connection();
    watchRoot(c && !windows_.isEmpty());
    // Starting from false makes the first successful check emit placed(), possibly before keep()
    // returns, even when nothing had to move. With nothing to watch this is true at once and no
    // signal follows.
    inPlace_ = !watching_;
    if (watching_)
        check();
}

void DesktopStacking::watchRoot(bool on) {
    // Repeated keep() calls stop here while the watch is on, so the filter is installed once.
    if (on == watching_)
        return;
    watching_ = on;
    if (!on) {
        // The application object may already be gone when the destructor gets here.
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
        return;
    }
    xcb_connection_t* c = QtX11::connection();
    root_ = QtX11::root(c);
    stackingAtom_ = QtX11::atom(c, "_NET_CLIENT_LIST_STACKING");
    // The toolkit selects events on the root too: add to its mask, never replace it.
    if (auto* attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root_), nullptr)) {
        const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
        free(attributes);
        xcb_change_window_attributes(c, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
}

bool DesktopStacking::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || checkQueued_)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events a client sent with SendEvent; masking it off leaves the plain type.
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    if (notify->window == root_ && notify->atom == stackingAtom_) {
        // One look after the events at hand, however many changes they carry.
        checkQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the check, so a change arriving from here on can queue another
                // one.
                checkQueued_ = false;
                check();
            },
            Qt::QueuedConnection);
    }
    // False lets Qt go on handling the event.
    return false;
}

void DesktopStacking::check() {
    xcb_connection_t* c = QtX11::connection();
    // A queued call can still run after keep() has stopped the watch.
    if (!c || !watching_)
        return;
    const bool managed = QtX11::windowManagerRunning(c);
    std::vector<uint32_t> order = stackingOrder(c, root_, managed);
    std::vector<uint32_t> kept;
    // Windows destroyed or hidden since keep() drop out here.
    for (const QPointer<QWidget>& window : std::as_const(windows_))
        if (window && window->isVisible())
            kept.push_back(uint32_t(window->winId()));
    const auto isKept = [&kept](uint32_t w) {
        return std::find(kept.begin(), kept.end(), w) != kept.end();
    };
    // The topmost desktop window, and the lowest window that is neither a desktop nor ours.
    const xcb_atom_t type = QtX11::atom(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t desktop = QtX11::atom(c, "_NET_WM_WINDOW_TYPE_DESKTOP");
    // These starting bounds accept every index: without a desktop window or another program, any
    // position is in place. Without a manager the upper bound stays there, so only the desktop
    // windows matter.
    std::ptrdiff_t topDesktop = -1, lowestOther = std::ptrdiff_t(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        // Kept windows can carry the desktop type themselves (FloatingWindow::prepareBelow sets
        // it), and counting one would make it its own lower bound.
        if (isKept(order[i]))
            continue;
        if (isDesktop(c, order[i], type, desktop))
            topDesktop = std::ptrdiff_t(i);
        else if (managed && lowestOther == std::ptrdiff_t(order.size()))
            lowestOther = std::ptrdiff_t(i);
    }
    const xcb_window_t sibling = topDesktop >= 0 ? order[std::size_t(topDesktop)] : XCB_NONE;
    bool inPlace = true;
    for (uint32_t window : kept) {
        const auto at = std::find(order.begin(), order.end(), window);
        // A window the manager does not list yet is still being placed: it will be listed.
        if (at == order.end()) {
            inPlace = false;
            continue;
        }
        const std::ptrdiff_t index = at - order.begin();
        // For the order desktop, program, kept the bounds are 0 and 1: the kept window at 2 fails
        // and is put above the desktop, giving desktop, kept, program.
        if (index > topDesktop && index < lowestOther)
            continue;
        inPlace = false;
        restack(c, root_, window, sibling, managed);
    }
    xcb_flush(c);
    // Without a manager the restack is done by now: read the order once more.
    if (!inPlace && !managed) {
        inPlace = true;
        // The server handles one connection's requests in order, so this reply already reflects
        // the moves above.
        order = stackingOrder(c, root_, false);
        for (uint32_t window : kept)
            if (sibling != XCB_NONE && std::find(order.begin(), order.end(), window) <
                                           std::find(order.begin(), order.end(), sibling))
                inPlace = false;
    }
    const bool arrived = inPlace && !inPlace_;
    // Stored before the signal, so a slot that reads inPlace() sees the new state.
    inPlace_ = inPlace;
    if (arrived)
        Q_EMIT placed();
}
