/*
 * Answers questions about the screen with xcb requests on one connection, borrowed or owned, that
 * all methods reach through `connection_`. The monitor list is read on demand and kept under a
 * mutex, and Qt's screen signals clear it from the GUI thread. An area grab reads the root window
 * while the given windows are hidden, then paints the pointer on top. A window grab climbs to the
 * top-level frame and tries its off-screen pixmap first; if that yields nothing, it falls back to
 * an area grab of the part that is on the screen.
 */
#include "platform/capture/X11ScreenSource.h"

#include "core/ScreenGeometry.h"
#include "platform/capture/X11Connection.h"
#include "platform/capture/X11Wallpaper.h"
#include "platform/capture/X11WindowHider.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <xcb/composite.h>
#include <xcb/randr.h>
#include <xcb/xfixes.h>

// The connection is borrowed, so it has to outlive the returned source.
std::unique_ptr<ScreenSource> ScreenSource::create(X11Connection& connection) {
    return std::make_unique<X11ScreenSource>(&connection);
}

std::unique_ptr<ScreenSource> ScreenSource::open() {
    std::unique_ptr<X11Connection> connection = X11Connection::open();
    if (!connection)
        return nullptr;
    return std::make_unique<X11ScreenSource>(std::move(connection));
}

// The parameter keeps the connection alive while the other constructor speaks on it; ownership
// moves to the member only once that has finished.
X11ScreenSource::X11ScreenSource(std::unique_ptr<X11Connection> connection)
    : X11ScreenSource(connection.get()) {
    ownConnection_ = std::move(connection);
}

// Defined here because the header only declares X11Connection, and unique_ptr needs the full type
// to delete it.
X11ScreenSource::~X11ScreenSource() = default;

X11ScreenSource::X11ScreenSource(X11Connection* connection)
    : connection_(connection)
    , grabber_(connection) {
    xcb_connection_t* c = connection_->get();
    if (connection_->extensionPresent(&xcb_xfixes_id)) {
        // XFixes requires the version handshake before any other request.
        auto version = xcbReply(xcb_xfixes_query_version_reply(
            c, xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
            nullptr));
        // Version 1 is enough, as it already has the cursor image request. Without a reply the
        // flag stays false and drawCursor leaves images untouched.
        xfixes_ = version && version->major_version >= 1;
    }
    watchScreens();
}

void X11ScreenSource::watchScreens() {
    if (!qGuiApp)
        return;
    screenWatch_ = std::make_unique<QObject>();
    // The signals come on the GUI thread; the source may be made on a worker.
    screenWatch_->moveToThread(qGuiApp->thread());
    // As the context of each connection, this object decides the thread the lambdas run on, and
    // destroying it disconnects them, which matters because they capture `this`.
    QObject* context = screenWatch_.get();
    const auto watch = [this, context](QScreen* screen) {
        QObject::connect(screen, &QScreen::geometryChanged, context, [this] { forgetDisplays(); });
    };
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    QObject::connect(qGuiApp, &QGuiApplication::screenAdded, context, [this, watch](QScreen* s) {
        // A screen added later needs its own geometry watch, or its next move would leave an
        // outdated list in place.
        watch(s);
        forgetDisplays();
    });
    QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, context,
                     [this] { forgetDisplays(); });
}

// Only drops the list. The query is left to the next displays() call, so this handler makes no
// request to the server.
void X11ScreenSource::forgetDisplays() {
    QMutexLocker lock(&displaysMutex_);
    displays_.reset();
}

QList<DisplayInfo> X11ScreenSource::displays() {
    if (!screenWatch_)
        return queryDisplays();
    // Held across the query as well: a change reported meanwhile waits for the lock and then
    // clears the list just stored, so one read before the change is not kept.
    QMutexLocker lock(&displaysMutex_);
    if (!displays_)
        displays_ = queryDisplays();
    return *displays_;
}

// The "current" request returns what the server already knows, without probing the outputs again,
// which can be slow.
QList<DisplayInfo> X11ScreenSource::queryDisplays() {
    xcb_connection_t* c = connection_->get();
    QList<DisplayInfo> result;
    if (connection_->extensionPresent(&xcb_randr_id)) {
        auto resources = xcbReply(xcb_randr_get_screen_resources_current_reply(
            c, xcb_randr_get_screen_resources_current(c, connection_->root()), nullptr));
        if (resources) {
            const xcb_randr_output_t* outputs =
                xcb_randr_get_screen_resources_current_outputs(resources.get());
            const int count =
                xcb_randr_get_screen_resources_current_outputs_length(resources.get());
            for (int i = 0; i < count; ++i) {
                auto output = xcbReply(xcb_randr_get_output_info_reply(
                    c, xcb_randr_get_output_info(c, outputs[i], resources->config_timestamp),
                    nullptr));
                // An output can be connected yet switched off; it then has no CRTC and shows no
                // part of the screen. Two outputs mirrored from one CRTC give two entries with
                // equal rectangles.
                if (!output || output->connection != XCB_RANDR_CONNECTION_CONNECTED ||
                    output->crtc == XCB_NONE)
                    continue;
                auto crtc = xcbReply(xcb_randr_get_crtc_info_reply(
                    c, xcb_randr_get_crtc_info(c, output->crtc, resources->config_timestamp),
                    nullptr));
                if (!crtc || crtc->width == 0 || crtc->height == 0)
                    continue;
                // The name in the reply has no terminating zero, so its length must be passed.
                const QString name = QString::fromUtf8(
                    reinterpret_cast<const char*>(xcb_randr_get_output_info_name(output.get())),
                    xcb_randr_get_output_info_name_length(output.get()));
                // Known by its output name's id, as the screens are, so that an id stored
                // in an earlier launch still names the same display.
                result.append({ScreenGeometry::displayID(name), name,
                               QRect(crtc->x, crtc->y, crtc->width, crtc->height)});
            }
        }
    }
    // Also reached when RandR is missing or its replies failed, so callers get at least one
    // display.
    if (result.isEmpty()) {
        // No RandR outputs: the root window is the one display.
        const xcb_screen_t* screen = connection_->screen();
        result.append({ScreenGeometry::displayID(QString()), QString(),
                       QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels)});
    }
    return result;
}

QImage X11ScreenSource::grabArea(const QRect& area, bool withCursor, const QList<quint64>& hidden) {
    QImage image;
    {
        // The inner block ends the hider's life as soon as the pixels are read, before the pointer
        // is fetched and drawn.
        X11WindowHider hider(connection_, hidden);
        image = grabber_.grab(connection_->root(), area, connection_->screen()->root_depth);
    }
    if (!image.isNull() && withCursor)
        drawCursor(image, area.topLeft());
    return image;
}

void X11ScreenSource::drawCursor(QImage& image, const QPoint& origin) {
    if (!xfixes_)
        return;
    xcb_connection_t* c = connection_->get();
    auto cursor =
        xcbReply(xcb_xfixes_get_cursor_image_reply(c, xcb_xfixes_get_cursor_image(c), nullptr));
    if (!cursor || cursor->width == 0 || cursor->height == 0)
        return;
    // XFixes gives premultiplied ARGB, one 32-bit value per pixel.
    QImage sprite(cursor->width, cursor->height, QImage::Format_ARGB32_Premultiplied);
    // Rows are copied one by one: the reply packs them without gaps, while the place of a row in
    // the image is the image's own affair.
    const uint32_t* pixels = xcb_xfixes_get_cursor_image_cursor_image(cursor.get());
    for (int y = 0; y < cursor->height; ++y)
        memcpy(sprite.scanLine(y), pixels + y * cursor->width, size_t(cursor->width) * 4);
    QPainter painter(&image);
    // The hotspot, not the sprite's corner, sits at the pointer. With the pointer at (500, 300),
    // hotspot (4, 2) and origin (100, 50), the sprite goes to (396, 248). The painter clips what
    // falls outside.
    painter.drawImage(QPoint(cursor->x - cursor->xhot, cursor->y - cursor->yhot) - origin, sprite);
}

// By convention a compositing manager owns a selection named after its screen, `_NET_WM_CM_S0` for
// screen 0. It is asked for on every call, so a manager that starts or quits is noticed.
bool X11ScreenSource::compositingManagerRunning() {
    if (!connection_->extensionPresent(&xcb_composite_id))
        return false;
    xcb_connection_t* c = connection_->get();
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(connection_->screenNumber());
    auto owner = xcbReply(xcb_get_selection_owner_reply(
        c, xcb_get_selection_owner(c, connection_->atom(name.constData())), nullptr));
    return owner && owner->owner != XCB_NONE;
}

// `failure` is set ahead of the steps it describes: `gone` until the window and its geometry are
// known, `failed` from then on. It is written on success too, so it means something only when no
// image is returned. `hidden` matters only to the fallback from the screen.
std::optional<QImage> X11ScreenSource::grabWindow(quint64 id, bool withFrame,
                                                  const QList<quint64>& hidden,
                                                  WindowGrabFailure* failure) {
    xcb_connection_t* c = connection_->get();
    const auto window = xcb_window_t(id);
    const xcb_window_t root = connection_->root();
    *failure = WindowGrabFailure::gone;
    auto attributes =
        xcbReply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    // Viewable means that the window and all its ancestors are mapped, so a window inside an
    // unmapped frame counts as gone too.
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return std::nullopt;

    // The top-level ancestor is the window manager's frame (or the window itself).
    xcb_window_t top = window;
    // Climbs until the parent is the root, which leaves `top` as the root's direct child. A
    // missing reply means a window vanished during the climb.
    for (;;) {
        auto tree = xcbReply(xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr));
        if (!tree)
            return std::nullopt;
        if (tree->parent == root || tree->parent == XCB_NONE)
            break;
        top = tree->parent;
    }
    auto windowGeometry = xcbReply(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    auto topGeometry = xcbReply(xcb_get_geometry_reply(c, xcb_get_geometry(c, top), nullptr));
    auto offset = xcbReply(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, window, top, 0, 0), nullptr));
    auto inRoot = xcbReply(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, top, root, 0, 0), nullptr));
    if (!windowGeometry || !topGeometry || !offset || !inRoot)
        return std::nullopt;

    // Area in the frame's coordinates: the whole frame, or the client inside it.
    const QRect frameArea(0, 0, topGeometry->width, topGeometry->height);
    // With a client of 800x600 placed at (3, 29) in its frame, the area without the frame is (3,
    // 29, 800, 600).
    const QRect area = withFrame ? frameArea
                                 : QRect(offset->dst_x, offset->dst_y, windowGeometry->width,
                                         windowGeometry->height);
    *failure = WindowGrabFailure::failed;

    if (compositingManagerRunning()) {
        // Redirected windows keep their whole contents off screen, covered parts included.
        const xcb_pixmap_t pixmap = xcb_generate_id(c);
        // Checked, because a refusal must lead to the fallback below rather than to a grab from a
        // pixmap that does not exist.
        xcb_generic_error_t* error =
            xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, top, pixmap));
        if (!error) {
            // The named pixmap includes the window's border, while `area` counts from inside it.
            // With a border of 2, (0, 0) becomes (2, 2) in the pixmap.
            const int border = topGeometry->border_width;
            QImage image =
                grabber_.grab(pixmap, area.translated(border, border), topGeometry->depth);
            xcb_free_pixmap(c, pixmap);
            if (!image.isNull())
                return image;
        }
        free(error);
    }

    // Not redirected: what the screen shows of it, clipped to the screen.
    const xcb_screen_t* screen = connection_->screen();
    // A 400x300 area whose frame lies at (-50, 20) becomes (0, 20, 350, 300), so the image can be
    // smaller than the window. Windows lying over it show up in the picture unless they are in
    // `hidden`.
    const QRect onScreen =
        area.translated(inRoot->dst_x, inRoot->dst_y)
            .intersected(QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels));
    if (onScreen.isEmpty())
        return std::nullopt;
    QImage image = grabArea(onScreen, false, hidden);
    if (image.isNull())
        return std::nullopt;
    return image;
}

std::optional<QImage> X11ScreenSource::wallpaper(const QRect& area) {
    return X11Wallpaper(connection_, &grabber_).picture(area);
}

// Tries the smallest possible read, one pixel at the root's corner. A refusal arrives as an error
// instead of a reply; the error is taken only to be freed.
bool X11ScreenSource::canReadScreen() {
    xcb_connection_t* c = connection_->get();
    xcb_generic_error_t* error = nullptr;
    auto reply = xcbReply(xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, connection_->root(), 0, 0, 1, 1, ~0u),
        &error));
    free(error);
    return reply != nullptr;
}
