/*
 * Rebuilds a screen area from the contents of separate windows, so that chosen ones can be left
 * out. topLevels() lists the viewable windows from bottom to top and notes which belong to this
 * process; compose() paints a list of them over the wallpaper into a server-side pixmap and grabs
 * that. Both lean on redirection, by a compositing manager or by redirect(), to have window
 * contents off screen. When the composer redirects by itself, windows that overlap ours are
 * watched through XDamage until their clients have repainted the overlapped parts, and compose()
 * cuts those parts out meanwhile.
 */
#include "platform/capture/X11WindowComposer.h"

#include "platform/capture/X11Connection.h"
#include "platform/capture/X11ImageGrabber.h"

#include <unistd.h>
#include <xcb/composite.h>
#include <xcb/damage.h>
#include <xcb/xfixes.h>

namespace {
// How deep below a frame the window manager may keep the client window.
constexpr int clientSearchDepth = 3;
} // namespace

// `render_` becomes true only at the very end, so any early return leaves a composer whose begin()
// does nothing and whose compose() returns a null image.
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
    // A Render picture must be created with the format of its drawable, but a window only tells
    // its visual. This table leads from one to the other.
    for (auto screen = xcb_render_query_pict_formats_screens_iterator(formats.get()); screen.rem;
         xcb_render_pictscreen_next(&screen))
        for (auto depth = xcb_render_pictscreen_depths_iterator(screen.data); depth.rem;
             xcb_render_pictdepth_next(&depth))
            for (auto visual = xcb_render_pictdepth_visuals_iterator(depth.data); visual.rem;
                 xcb_render_pictvisual_next(&visual))
                formats_[visual.data->visual] = visual.data->format;
    render_ = formats_.count(connection_->screen()->root_visual) > 0;
}

// The connection must still be open here. Redirection is undone only if this object set it up, and
// the final flush is needed because none of these requests waits for a reply.
X11WindowComposer::~X11WindowComposer() {
    xcb_connection_t* c = connection_->get();
    for (const auto& [window, watch] : watches_)
        xcb_damage_destroy(c, watch.damage);
    if (painted_ != XCB_NONE)
        xcb_xfixes_destroy_region(c, painted_);
    if (targetPicture_ != XCB_NONE)
        xcb_render_free_picture(c, targetPicture_);
    if (target_ != XCB_NONE)
        xcb_free_pixmap(c, target_);
    if (redirected_)
        xcb_composite_unredirect_subwindows(c, connection_->root(),
                                            XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    xcb_flush(c);
}

// An unknown visual gives XCB_NONE, and compose() then skips the window.
xcb_render_pictformat_t X11WindowComposer::formatOf(xcb_visualid_t visual) const {
    const auto found = formats_.find(visual);
    return found == formats_.end() ? xcb_render_pictformat_t(XCB_NONE) : found->second;
}

// Searches the window and then its children, depth first, adding to the same three results
// throughout. The first window with WM_STATE stays the client.
void X11WindowComposer::inspect(xcb_window_t window, int depth, Owner* owner, bool* clientFound,
                                bool* marked) {
    // The client is the window that carries WM_STATE (set by the window manager).
    if (!*clientFound &&
        connection_->property(window, connection_->atom("WM_STATE"), XCB_ATOM_ANY)) {
        owner->client = window;
        *clientFound = true;
    }
    // The toolkit marks every window it creates with the process id (_NET_WM_PID). The
    // mark is looked for below a frame too: a window manager maps a frame before it gives
    // the client inside WM_STATE, and the frame itself carries no process id.
    const auto pid = connection_->cardinals(window, "_NET_WM_PID", XCB_ATOM_CARDINAL);
    *marked = *marked || !pid.empty();
    if (!pid.empty() && pid.front() == pid_)
        owner->ours = true;
    // Both facts are needed to stop early: with a client found but no window of ours yet, the
    // search goes on, since the process id may sit on another window of the tree.
    if (depth == 0 || (*clientFound && owner->ours))
        return;
    xcb_connection_t* c = connection_->get();
    auto tree = xcbReply(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    if (!tree)
        return;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    // The server lists children from bottom to top, so counting down looks at the topmost first.
    for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i)
        inspect(children[i], depth - 1, owner, clientFound, marked);
}

X11WindowComposer::Owner X11WindowComposer::ownerOf(xcb_window_t window) {
    // Looking into a window costs several round trips, so a settled answer is reused until
    // topLevels() no longer lists the window.
    if (const auto found = owners_.find(window); found != owners_.end())
        return found->second;
    Owner owner;
    bool clientFound = false;
    bool marked = false;
    inspect(window, clientSearchDepth, &owner, &clientFound, &marked);
    if (!clientFound)
        owner.client = window; // an override-redirect window is its own client
    // A frame that holds no marked window yet is looked at again next time rather than kept
    // as another program's.
    if (clientFound || marked)
        owners_[window] = owner;
    return owner;
}

xcb_window_t X11WindowComposer::overlayWindow() {
    if (!overlayKnown_) {
        // Set before asking, so that "no overlay" is remembered as well and the server is asked
        // just once.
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
                // Asking for the overlay counts as using it. Only its id is wanted, so the use is
                // given back at once.
                xcb_composite_release_overlay_window(c, connection_->root());
            }
        }
    }
    return overlay_;
}

// The result keeps the server's order, bottom to top, which compose() relies on for painting. An
// empty list can also mean that the query failed.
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
        // Both replies are fetched before any window is skipped; otherwise the unread ones would
        // stay queued in the connection.
        auto attributes =
            xcbReply(xcb_get_window_attributes_reply(c, attributeCookies[size_t(i)], nullptr));
        auto geometry = xcbReply(xcb_get_geometry_reply(c, geometryCookies[size_t(i)], nullptr));
        // A missing reply means the window was destroyed after the list was read. Input-only
        // windows have no contents to draw.
        if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
            attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT || children[i] == overlay)
            continue;
        TopLevel top;
        top.window = children[i];
        // The position is that of the border's outer corner, but the size leaves the border out. A
        // 100x50 window with a border of 2 covers 104x54.
        top.rect = QRect(geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                         geometry->height + 2 * geometry->border_width);
        top.visual = attributes->visual;
        top.depth = geometry->depth;
        result.push_back(top);
    }
    // Runs after the loop above because ownerOf() may wait for replies of its own, which would
    // break up the batch.
    for (TopLevel& top : result) {
        const Owner owner = ownerOf(top.window);
        top.client = owner.client;
        top.ours = owner.ours;
        if (const auto kept = owners_.find(top.window); kept != owners_.end())
            seen[top.window] = kept->second;
    }
    // Windows whose owner is still undecided are not in `seen`. With five windows listed and one
    // undecided, it holds four and the list is not settled.
    settled_ = seen.size() == result.size();
    // Forget windows that went away, so that a reused id is looked at afresh.
    owners_.swap(seen);
    if (redirected_)
        watchCovered(result);
    return result;
}

// The list itself is dropped. The call is made for what it leaves behind: known owners and, when
// the composer redirects by itself, sizes and watches to compare later lists with.
void X11WindowComposer::begin() {
    if (render_ && redirect())
        topLevels();
}

// A window that is new or has grown may start with pixels of ours in its contents where the two
// overlap. That part is recorded as stale and shrinks as the client paints. Stacking is not
// considered, so a window above ours is watched too.
void X11WindowComposer::watchCovered(std::vector<TopLevel>& windows) {
    QRegion ours;
    for (const TopLevel& top : windows)
        if (top.ours)
            ours += top.rect;
    std::unordered_map<xcb_window_t, QSize> sizes;
    xcb_connection_t* c = connection_->get();
    for (const TopLevel& top : windows) {
        if (top.ours)
            continue;
        sizes[top.window] = top.rect.size();
        const auto known = sizes_.find(top.window);
        // Going from 400x300 to 400x350 counts as fresh, while shrinking or only moving does not.
        const bool fresh = known == sizes_.end() || known->second.width() < top.rect.width() ||
                           known->second.height() < top.rect.height();
        // Kept in window coordinates, as damage is reported. Ours at (100, 100) sized 200x200 and
        // a 400x300 window at (150, 120) give (0, 0, 150, 180).
        const QRegion covered = (ours & top.rect).translated(-top.rect.topLeft());
        if (fresh && !covered.isEmpty()) {
            Watch& watch = watches_[top.window];
            // Zero marks a watch just added to the map. A window already watched keeps its damage
            // and only gains stale area.
            if (watch.damage == 0) {
                watch.damage = xcb_generate_id(c);
                xcb_damage_create(c, watch.damage, top.window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                // A new damage counts the whole window as drawn: that is no painting.
                xcb_damage_subtract(c, watch.damage, XCB_NONE, XCB_NONE);
                // The client may have painted already, before the damage was watched: an
                // exposure makes it paint (again) now.
                xcb_clear_area(c, 1, top.client, 0, 0, 0, 0);
            }
            watch.stale += covered;
        }
        // Updated with every list, since stale() needs the window's present place to turn its
        // region into root coordinates.
        if (const auto watched = watches_.find(top.window); watched != watches_.end())
            watched->second.origin = top.rect.topLeft();
    }
    // Only windows in this list are remembered, so one that was unmapped counts as fresh when it
    // is mapped again.
    sizes_.swap(sizes);
    readPainted();
    // Collected first, because unwatch() erases from the map this loop walks through.
    std::vector<xcb_window_t> gone;
    for (const auto& [window, watch] : watches_)
        if (!sizes_.count(window))
            gone.push_back(window);
    for (xcb_window_t window : gone)
        unwatch(window);
    xcb_flush(c);
}

void X11WindowComposer::unwatch(xcb_window_t window) {
    const auto found = watches_.find(window);
    if (found == watches_.end())
        return;
    // Unchecked: the damage went with a window that was destroyed.
    xcb_damage_destroy(connection_->get(), found->second.damage);
    watches_.erase(found);
}

// Takes away from each stale region what the client has drawn since the last look, and ends the
// watch once nothing is left. One server-side region, created on first use, serves all windows in
// turn.
void X11WindowComposer::readPainted() {
    if (watches_.empty())
        return;
    xcb_connection_t* c = connection_->get();
    if (painted_ == XCB_NONE) {
        painted_ = xcb_generate_id(c);
        xcb_xfixes_create_region(c, painted_, 0, nullptr);
    }
    std::vector<xcb_window_t> done;
    for (auto& [window, watch] : watches_) {
        // What the client drew since the last look, in window coordinates.
        xcb_damage_subtract(c, watch.damage, XCB_NONE, painted_);
        // The subtraction above moved the gathered damage into `painted_` and emptied it, so the
        // next look sees only newer drawing.
        auto reply = xcbReply(
            xcb_xfixes_fetch_region_reply(c, xcb_xfixes_fetch_region(c, painted_), nullptr));
        if (!reply)
            continue;
        const xcb_rectangle_t* rects = xcb_xfixes_fetch_region_rectangles(reply.get());
        const int count = xcb_xfixes_fetch_region_rectangles_length(reply.get());
        // If 150x180 is stale and the client paints the upper 150x100, the lower 150x80 remains
        // and the watch goes on.
        for (int i = 0; i < count; ++i)
            watch.stale -= QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
        if (watch.stale.isEmpty())
            done.push_back(window);
    }
    for (xcb_window_t window : done)
        unwatch(window);
}

// Regions are held in window coordinates, so each is moved to its window's place on the root
// before it is compared with the area.
bool X11WindowComposer::stale(const QRect& area) const {
    for (const auto& [window, watch] : watches_)
        if (watch.stale.translated(watch.origin).intersects(area))
            return true;
    return false;
}

// Returns true once window contents are kept off screen, whoever arranged it. `redirected_` stands
// only for this object's own redirection, which is what the destructor and topLevels() go by. In
// automatic mode the server still shows the windows on the screen itself.
bool X11WindowComposer::redirect() {
    if (overlayWindow() != XCB_NONE || redirected_)
        return true; // the compositing manager keeps every window's contents already
    xcb_connection_t* c = connection_->get();
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_composite_redirect_subwindows_checked(
                                 c, connection_->root(), XCB_COMPOSITE_REDIRECT_AUTOMATIC));
    free(error);
    redirected_ = error == nullptr;
    if (redirected_) {
        // Every window listed from now on is new to the composer: those under ours are
        // watched until their clients have painted them.
        sizes_.clear();
    }
    return redirected_;
}

// `windows` must run from bottom to top and hold only what should be seen: windows of ours are
// drawn as well if the caller leaves them in. A null image comes back for an empty area or when
// Render or redirection is not to be had.
QImage X11WindowComposer::compose(const QRect& area, const std::vector<TopLevel>& windows) {
    if (!render_ || area.isEmpty() || !redirect())
        return {};
    xcb_connection_t* c = connection_->get();
    const xcb_screen_t* screen = connection_->screen();
    const xcb_render_pictformat_t rootFormat = formatOf(screen->root_visual);
    // The target is kept from one frame to the next and replaced only when the size changes;
    // moving the area reuses it.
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
    // The target still holds the last frame, and this clears it even where no wallpaper or window
    // is drawn afterwards.
    xcb_render_fill_rectangles(c, XCB_RENDER_PICT_OP_SRC, targetPicture_, black, 1, &whole);
    const std::vector<uint32_t> wallpaper =
        connection_->cardinals(connection_->root(), "_XROOTPMAP_ID", XCB_ATOM_PIXMAP);
    if (!wallpaper.empty() && wallpaper.front() != XCB_NONE) {
        const xcb_render_picture_t picture = xcb_generate_id(c);
        // Checked, because the property may name a pixmap that no longer exists or does not fit
        // the root's format. The background then stays black.
        xcb_generic_error_t* error =
            xcb_request_check(c, xcb_render_create_picture_checked(c, picture, wallpaper.front(),
                                                                   rootFormat, 0, nullptr));
        if (!error) {
            // The wallpaper is laid out in root coordinates, so reading starts at the area's
            // corner: an area at (1920, 0) takes its first pixel from x = 1920.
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
        // Named anew for each frame: a window gets another pixmap when it is resized or mapped
        // again, and an old name would keep showing the old contents.
        const xcb_pixmap_t pixmap = xcb_generate_id(c);
        const xcb_render_picture_t picture = xcb_generate_id(c);
        // Unchecked: a window that went away since the list was read only leaves an error
        // event behind, which the caller's event loop drops.
        xcb_composite_name_window_pixmap(c, top.window, pixmap);
        xcb_render_create_picture(c, picture, pixmap, format, 0, nullptr);
        // Parts that may still hold a picture of ours show what lies beneath instead.
        const auto watched = watches_.find(top.window);
        const bool clipped = !top.ours && watched != watches_.end();
        if (clipped) {
            // The stale part is moved to the root to be cut from `part`, and the rest then to the
            // target's coordinates. If nothing is left, the clip has no rectangles and the window
            // is not drawn at all.
            const QRegion shown =
                (QRegion(part) - watched->second.stale.translated(top.rect.topLeft()))
                    .translated(-area.topLeft());
            std::vector<xcb_rectangle_t> rects;
            for (const QRect& r : shown)
                rects.push_back(
                    {int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()), uint16_t(r.height())});
            xcb_render_set_picture_clip_rectangles(c, targetPicture_, 0, 0, uint32_t(rects.size()),
                                                   rects.data());
        }
        // Windows of depth 32 carry alpha and are blended over what is already there; others
        // simply replace it.
        const uint8_t op = top.depth == 32 ? XCB_RENDER_PICT_OP_OVER : XCB_RENDER_PICT_OP_SRC;
        // For an area at (100, 100) and a 300x200 window at (50, 150), the visible part starts at
        // (100, 150). It is read from (50, 0) in the window and written to (0, 50) in the target.
        xcb_render_composite(c, op, picture, XCB_NONE, targetPicture_,
                             int16_t(part.x() - top.rect.x()), int16_t(part.y() - top.rect.y()), 0,
                             0, int16_t(part.x() - area.x()), int16_t(part.y() - area.y()),
                             uint16_t(part.width()), uint16_t(part.height()));
        // The clip belongs to the shared target, so left in place it would also cut the windows
        // drawn next and the next frame's background.
        if (clipped) {
            const uint32_t none = XCB_NONE;
            xcb_render_change_picture(c, targetPicture_, XCB_RENDER_CP_CLIP_MASK, &none);
        }
        xcb_render_free_picture(c, picture);
        xcb_free_pixmap(c, pixmap);
    }
    // The server handles one connection's requests in order, so all the drawing above is done
    // before these pixels are read. The target has its own origin, hence (0, 0) and not the area's
    // corner.
    return grabber_->grab(target_, QRect(QPoint(0, 0), area.size()), screen->root_depth);
}
