#include "platform/capture/X11WindowComposer.h"

#include "platform/capture/X11Connection.h"
#include "platform/capture/X11ImageGrabber.h"

#include <unistd.h>
#include <xcb/composite.h>

namespace {
// How deep below a frame the window manager may keep the client window.
constexpr int clientSearchDepth = 3;
} // namespace

X11WindowComposer::X11WindowComposer(X11Connection* connection, X11ImageGrabber* grabber)
    : connection_(connection)
    , grabber_(grabber)
    , pid_(uint32_t(getpid())) {
    xcb_connection_t* c = connection_->get();
    if (!connection_->extensionPresent(&xcb_composite_id) ||
        !connection_->extensionPresent(&xcb_render_id))
        return;
    // Both extensions want their version handshake before any other request.
    free(xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 4), nullptr));
    free(xcb_render_query_version_reply(c, xcb_render_query_version(c, 0, 11), nullptr));
    auto formats =
        xcbReply(xcb_render_query_pict_formats_reply(c, xcb_render_query_pict_formats(c), nullptr));
    if (!formats)
        return;
    for (auto screen = xcb_render_query_pict_formats_screens_iterator(formats.get()); screen.rem;
         xcb_render_pictscreen_next(&screen))
        for (auto depth = xcb_render_pictscreen_depths_iterator(screen.data); depth.rem;
             xcb_render_pictdepth_next(&depth))
            for (auto visual = xcb_render_pictdepth_visuals_iterator(depth.data); visual.rem;
                 xcb_render_pictvisual_next(&visual))
                formats_[visual.data->visual] = visual.data->format;
    render_ = formats_.count(connection_->screen()->root_visual) > 0;
}

X11WindowComposer::~X11WindowComposer() {
    xcb_connection_t* c = connection_->get();
    if (targetPicture_ != XCB_NONE)
        xcb_render_free_picture(c, targetPicture_);
    if (target_ != XCB_NONE)
        xcb_free_pixmap(c, target_);
    if (redirected_)
        xcb_composite_unredirect_subwindows(c, connection_->root(),
                                            XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    xcb_flush(c);
}

xcb_render_pictformat_t X11WindowComposer::formatOf(xcb_visualid_t visual) const {
    const auto found = formats_.find(visual);
    return found == formats_.end() ? xcb_render_pictformat_t(XCB_NONE) : found->second;
}

xcb_window_t X11WindowComposer::clientOf(xcb_window_t window, int depth) {
    // The client is the window that carries WM_STATE (set by the window manager).
    if (connection_->property(window, connection_->atom("WM_STATE"), XCB_ATOM_ANY))
        return window;
    if (depth == 0)
        return XCB_NONE;
    xcb_connection_t* c = connection_->get();
    auto tree = xcbReply(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    if (!tree)
        return XCB_NONE;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i)
        if (const xcb_window_t client = clientOf(children[i], depth - 1); client != XCB_NONE)
            return client;
    return XCB_NONE;
}

X11WindowComposer::Owner X11WindowComposer::ownerOf(xcb_window_t window) {
    if (const auto found = owners_.find(window); found != owners_.end())
        return found->second;
    Owner owner;
    owner.client = clientOf(window, clientSearchDepth);
    const bool clientFound = owner.client != XCB_NONE;
    if (!clientFound)
        owner.client = window; // an override-redirect window is its own client
    // The toolkit marks every window it creates with the process id (_NET_WM_PID).
    bool marked = false;
    for (xcb_window_t candidate : {window, owner.client}) {
        const auto pid = connection_->cardinals(candidate, "_NET_WM_PID", XCB_ATOM_CARDINAL);
        marked = marked || !pid.empty();
        if (!pid.empty() && pid.front() == pid_)
            owner.ours = true;
    }
    // A window manager's frame is mapped a moment before it holds a client with WM_STATE, and
    // carries no process id itself: such a window is looked at again next time rather than
    // kept as another program's.
    if (clientFound || marked)
        owners_[window] = owner;
    return owner;
}

xcb_window_t X11WindowComposer::overlayWindow() {
    if (!overlayKnown_) {
        overlayKnown_ = true;
        const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(connection_->screenNumber());
        xcb_connection_t* c = connection_->get();
        auto owner = xcbReply(xcb_get_selection_owner_reply(
            c, xcb_get_selection_owner(c, connection_->atom(name.constData())), nullptr));
        if (owner && owner->owner != XCB_NONE) {
            // A compositing manager draws everything into its overlay window: never a
            // window of its own to draw here.
            auto overlay = xcbReply(xcb_composite_get_overlay_window_reply(
                c, xcb_composite_get_overlay_window(c, connection_->root()), nullptr));
            if (overlay) {
                overlay_ = overlay->overlay_win;
                xcb_composite_release_overlay_window(c, connection_->root());
            }
        }
    }
    return overlay_;
}

std::vector<X11WindowComposer::TopLevel> X11WindowComposer::topLevels() {
    xcb_connection_t* c = connection_->get();
    auto tree = xcbReply(xcb_query_tree_reply(c, xcb_query_tree(c, connection_->root()), nullptr));
    if (!tree)
        return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    // All requests first, then all replies: one round trip for the whole list.
    std::vector<xcb_get_window_attributes_cookie_t> attributeCookies(static_cast<size_t>(count));
    std::vector<xcb_get_geometry_cookie_t> geometryCookies(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        attributeCookies[size_t(i)] = xcb_get_window_attributes(c, children[i]);
        geometryCookies[size_t(i)] = xcb_get_geometry(c, children[i]);
    }
    std::vector<TopLevel> result;
    std::unordered_map<xcb_window_t, Owner> seen;
    const xcb_window_t overlay = overlayWindow();
    for (int i = 0; i < count; ++i) {
        auto attributes =
            xcbReply(xcb_get_window_attributes_reply(c, attributeCookies[size_t(i)], nullptr));
        auto geometry = xcbReply(xcb_get_geometry_reply(c, geometryCookies[size_t(i)], nullptr));
        if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
            attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT || children[i] == overlay)
            continue;
        TopLevel top;
        top.window = children[i];
        top.rect = QRect(geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                         geometry->height + 2 * geometry->border_width);
        top.visual = attributes->visual;
        top.depth = geometry->depth;
        result.push_back(top);
    }
    for (TopLevel& top : result) {
        const Owner owner = ownerOf(top.window);
        top.client = owner.client;
        top.ours = owner.ours;
        if (const auto kept = owners_.find(top.window); kept != owners_.end())
            seen[top.window] = kept->second;
    }
    // Forget windows that went away, so that a reused id is looked at afresh.
    owners_.swap(seen);
    return result;
}

bool X11WindowComposer::redirect() {
    if (overlayWindow() != XCB_NONE || redirected_)
        return true; // the compositing manager keeps every window's contents already
    xcb_connection_t* c = connection_->get();
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_composite_redirect_subwindows_checked(
                                 c, connection_->root(), XCB_COMPOSITE_REDIRECT_AUTOMATIC));
    free(error);
    redirected_ = error == nullptr;
    return redirected_;
}

QImage X11WindowComposer::compose(const QRect& area, const std::vector<TopLevel>& windows) {
    if (!render_ || area.isEmpty() || !redirect())
        return {};
    xcb_connection_t* c = connection_->get();
    const xcb_screen_t* screen = connection_->screen();
    const xcb_render_pictformat_t rootFormat = formatOf(screen->root_visual);
    if (target_ == XCB_NONE || targetSize_ != area.size()) {
        if (targetPicture_ != XCB_NONE)
            xcb_render_free_picture(c, targetPicture_);
        if (target_ != XCB_NONE)
            xcb_free_pixmap(c, target_);
        target_ = xcb_generate_id(c);
        xcb_create_pixmap(c, screen->root_depth, target_, connection_->root(),
                          uint16_t(area.width()), uint16_t(area.height()));
        targetPicture_ = xcb_generate_id(c);
        xcb_render_create_picture(c, targetPicture_, target_, rootFormat, 0, nullptr);
        targetSize_ = area.size();
    }

    // The desktop picture (the root pixmap a wallpaper setter names), else black.
    const xcb_rectangle_t whole{0, 0, uint16_t(area.width()), uint16_t(area.height())};
    const xcb_render_color_t black{0, 0, 0, 0xffff};
    xcb_render_fill_rectangles(c, XCB_RENDER_PICT_OP_SRC, targetPicture_, black, 1, &whole);
    const std::vector<uint32_t> wallpaper =
        connection_->cardinals(connection_->root(), "_XROOTPMAP_ID", XCB_ATOM_PIXMAP);
    if (!wallpaper.empty() && wallpaper.front() != XCB_NONE) {
        const xcb_render_picture_t picture = xcb_generate_id(c);
        xcb_generic_error_t* error =
            xcb_request_check(c, xcb_render_create_picture_checked(c, picture, wallpaper.front(),
                                                                   rootFormat, 0, nullptr));
        if (!error) {
            xcb_render_composite(c, XCB_RENDER_PICT_OP_SRC, picture, XCB_NONE, targetPicture_,
                                 int16_t(area.x()), int16_t(area.y()), 0, 0, 0, 0,
                                 uint16_t(area.width()), uint16_t(area.height()));
            xcb_render_free_picture(c, picture);
        }
        free(error);
    }

    for (const TopLevel& top : windows) {
        const QRect part = top.rect.intersected(area);
        const xcb_render_pictformat_t format = formatOf(top.visual);
        if (part.isEmpty() || format == XCB_NONE)
            continue;
        const xcb_pixmap_t pixmap = xcb_generate_id(c);
        const xcb_render_picture_t picture = xcb_generate_id(c);
        // Unchecked: a window that went away since the list was read only leaves an error
        // event behind, which the caller's event loop drops.
        xcb_composite_name_window_pixmap(c, top.window, pixmap);
        xcb_render_create_picture(c, picture, pixmap, format, 0, nullptr);
        const uint8_t op = top.depth == 32 ? XCB_RENDER_PICT_OP_OVER : XCB_RENDER_PICT_OP_SRC;
        xcb_render_composite(c, op, picture, XCB_NONE, targetPicture_,
                             int16_t(part.x() - top.rect.x()), int16_t(part.y() - top.rect.y()), 0,
                             0, int16_t(part.x() - area.x()), int16_t(part.y() - area.y()),
                             uint16_t(part.width()), uint16_t(part.height()));
        xcb_render_free_picture(c, picture);
        xcb_free_pixmap(c, pixmap);
    }
    return grabber_->grab(target_, QRect(QPoint(0, 0), area.size()), screen->root_depth);
}
