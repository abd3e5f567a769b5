#include "platform/capture/X11ScreenFrameSource.h"

#include "core/UserError.h"
#include "platform/capture/X11Connection.h"
#include "platform/capture/X11ImageGrabber.h"
#include "platform/capture/X11ScreenSource.h"
#include "platform/capture/X11WindowComposer.h"
#include "platform/clock/HostClock.h"
#include "platform/display/DisplayConnection.h"

#include <QPainter>
#include <cmath>
#include <time.h>
#include <xcb/damage.h>
#include <xcb/randr.h>
#include <xcb/xfixes.h>

namespace {
// A drawn pointer that moves counts as a change while it is this close to the area (the
// largest cursor images of the usual themes).
constexpr int cursorReach = 64;
// How long the first frame waits for other programs to paint the parts of their windows
// that ours covered; a program that takes longer shows what lies beneath there until it
// paints.
constexpr double settleSeconds = 1.0;

timespec toTimespec(double seconds) {
    timespec ts{};
    ts.tv_sec = time_t(std::floor(seconds));
    ts.tv_nsec = long((seconds - std::floor(seconds)) * 1e9);
    return ts;
}

QString displayGoneText() {
    return QStringLiteral("That display is no longer available.");
}
} // namespace

std::unique_ptr<ScreenFrameSource> ScreenFrameSource::create(const ScreenFrameSettings& settings) {
    if (const auto problem = DisplayConnection::problem())
        throw UserError(*problem);
    std::unique_ptr<X11Connection> connection = X11Connection::open();
    if (!connection)
        throw UserError(QStringLiteral("Vistrel cannot connect to the X11 display."));
    return std::make_unique<X11ScreenFrameSource>(std::move(connection), settings);
}

X11ScreenFrameSource::X11ScreenFrameSource(std::unique_ptr<X11Connection> connection,
                                           ScreenFrameSettings settings)
    : connection_(std::move(connection))
    , settings_(std::move(settings))
    , grabber_(
          std::make_unique<X11ImageGrabber>(connection_.get(), X11ImageGrabber::Segments::lend))
    , composer_(std::make_unique<X11WindowComposer>(connection_.get(), grabber_.get()))
    , included_(settings_.includedWindows) {
    grabber_->keepAlive(connection_);
    xcb_connection_t* c = connection_->get();
    if (!connection_->extensionPresent(&xcb_xfixes_id) ||
        !connection_->extensionPresent(&xcb_damage_id))
        throw UserError(QStringLiteral("The X11 display cannot report screen changes "
                                       "(XFixes and DAMAGE are missing)."));
    // Each extension wants its version handshake before any other request.
    free(xcb_xfixes_query_version_reply(
        c, xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
        nullptr));
    free(xcb_damage_query_version_reply(
        c, xcb_damage_query_version(c, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
        nullptr));
    xfixesEvents_ = xcb_get_extension_data(c, &xcb_xfixes_id)->first_event;
    const xcb_window_t root = connection_->root();

    // Damage of the root covers drawing in every window on it. Reported as "non-empty" only:
    // each tick subtracts what gathered and looks at it.
    damage_ = xcb_generate_id(c);
    xcb_damage_create(c, damage_, root, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    region_ = xcb_generate_id(c);
    xcb_xfixes_create_region(c, region_, 0, nullptr);
    if (settings_.showCursor)
        xcb_xfixes_select_cursor_input(c, root, XCB_XFIXES_CURSOR_NOTIFY_MASK_DISPLAY_CURSOR);
    if (connection_->extensionPresent(&xcb_randr_id)) {
        free(xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
        randr_ = true;
        randrEvents_ = xcb_get_extension_data(c, &xcb_randr_id)->first_event;
        xcb_randr_select_input(c, root,
                               XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE |
                                   XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                   XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
    }
    connection_->sync();
}

X11ScreenFrameSource::~X11ScreenFrameSource() {
    stop();
    composer_.reset(); // gives the windows back before the connection closes
    xcb_connection_t* c = connection_->get();
    xcb_damage_destroy(c, damage_);
    xcb_xfixes_destroy_region(c, region_);
    xcb_flush(c);
}

void X11ScreenFrameSource::start(FrameHandler onFrame, FailureHandler onFailure) {
    if (thread_.joinable())
        return;
    onFrame_ = std::move(onFrame);
    onFailure_ = std::move(onFailure);
    stopping_ = false;
    thread_ = std::thread([this] { run(); });
}

void X11ScreenFrameSource::stop() {
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
}

void X11ScreenFrameSource::setIncludedWindows(const QList<quint64>& windows) {
    QMutexLocker lock(&includedMutex_);
    included_ = windows;
}

void X11ScreenFrameSource::fail(FrameSourceFailure failure, const QString& message) {
    if (onFailure_)
        onFailure_(failure, message);
}

void X11ScreenFrameSource::readEvents(bool* cursorChanged, bool* layoutChanged) {
    xcb_connection_t* c = connection_->get();
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
        const uint8_t type = event->response_type & 0x7f;
        if (type == xfixesEvents_ + XCB_XFIXES_CURSOR_NOTIFY)
            *cursorChanged = true;
        else if (randr_ && (type == randrEvents_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                            type == randrEvents_ + XCB_RANDR_NOTIFY))
            *layoutChanged = true;
        // Damage notifications and the errors of windows that went away mid-compose need
        // nothing: damage is read by subtracting it.
        free(event);
    }
}

bool X11ScreenFrameSource::displayPresent() {
    for (const DisplayInfo& display : X11ScreenSource(connection_.get()).displays())
        if (display.id == settings_.displayID)
            return true;
    return false;
}

bool X11ScreenFrameSource::damaged() {
    xcb_connection_t* c = connection_->get();
    xcb_damage_subtract(c, damage_, XCB_NONE, region_);
    auto reply =
        xcbReply(xcb_xfixes_fetch_region_reply(c, xcb_xfixes_fetch_region(c, region_), nullptr));
    if (!reply)
        return false;
    const xcb_rectangle_t* rects = xcb_xfixes_fetch_region_rectangles(reply.get());
    const int count = xcb_xfixes_fetch_region_rectangles_length(reply.get());
    for (int i = 0; i < count; ++i)
        if (QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height)
                .intersects(settings_.area))
            return true;
    return false;
}

bool X11ScreenFrameSource::nearArea(const QPoint& pointer) const {
    return settings_.area.adjusted(-cursorReach, -cursorReach, cursorReach, cursorReach)
        .contains(pointer);
}

bool X11ScreenFrameSource::leftOutOverArea(const std::vector<X11WindowComposer::TopLevel>& windows,
                                           const QList<quint64>& included,
                                           std::vector<X11WindowComposer::TopLevel>* shown) const {
    bool over = false;
    shown->clear();
    for (const auto& top : windows) {
        const bool left =
            top.ours && !included.contains(top.client) && !included.contains(top.window);
        if (left && top.rect.intersects(settings_.area))
            over = true;
        if (!left)
            shown->push_back(top);
    }
    // Parts of other windows that may still show one of ours count as ours.
    return over || composer_->stale(settings_.area);
}

QImage X11ScreenFrameSource::grab() {
    QList<quint64> included;
    {
        QMutexLocker lock(&includedMutex_);
        included = included_;
    }
    // Decided afresh for every frame: the root as it is while none of our windows (other
    // than the included ones) overlaps the area, else composed without them.
    std::vector<X11WindowComposer::TopLevel> shown;
    bool compose = leftOutOverArea(composer_->topLevels(), included, &shown);
    if (!compose) {
        QImage screen =
            grabber_->grab(connection_->root(), settings_.area, connection_->screen()->root_depth);
        // A window of ours mapped or moved over the area while the list above was read shows
        // in the screen: the list read after the grab holds every window the grab may show.
        compose = leftOutOverArea(composer_->topLevels(), included, &shown);
        if (!compose) {
            composed_ = false;
            return screen;
        }
    }
    QImage image = composer_->compose(settings_.area, shown);
    if (!image.isNull()) {
        composed_ = true;
        return image;
    }
    composed_ = false;
    return grabber_->grab(connection_->root(), settings_.area, connection_->screen()->root_depth);
}

void X11ScreenFrameSource::settle(bool* cursorChanged, bool* layoutChanged) {
    xcb_connection_t* c = connection_->get();
    const double until = HostClock::now() + settleSeconds;
    composer_->topLevels();
    while (composer_->stale(settings_.area) && !stopping_ && HostClock::now() < until &&
           !xcb_connection_has_error(c)) {
        // Painting is read back rather than waited on: another look every 20 ms.
        const timespec pause{0, 20'000'000};
        nanosleep(&pause, nullptr);
        readEvents(cursorChanged, layoutChanged);
        composer_->topLevels();
    }
}

void X11ScreenFrameSource::drawCursor(QImage& image) {
    xcb_connection_t* c = connection_->get();
    auto cursor =
        xcbReply(xcb_xfixes_get_cursor_image_reply(c, xcb_xfixes_get_cursor_image(c), nullptr));
    if (!cursor || cursor->width == 0 || cursor->height == 0)
        return;
    // XFixes gives premultiplied ARGB, one 32-bit value per pixel; the hotspot sits at the
    // pointer.
    const QPoint at =
        QPoint(cursor->x - cursor->xhot, cursor->y - cursor->yhot) - settings_.area.topLeft();
    if (!QRect(at, QSize(cursor->width, cursor->height)).intersects(image.rect()))
        return;
    const QImage sprite(
        reinterpret_cast<const uchar*>(xcb_xfixes_get_cursor_image_cursor_image(cursor.get())),
        cursor->width, cursor->height, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.drawImage(at, sprite);
}

void X11ScreenFrameSource::run() {
    xcb_connection_t* c = connection_->get();
    const double interval = 1.0 / std::max(1, settings_.fps);
    composer_->begin();
    // The screen redrawn as the windows got their own contents is no change of the picture.
    connection_->sync();
    damaged();
    double deadline = HostClock::now();
    bool first = true;
    while (!stopping_) {
        const timespec wake = toTimespec(deadline);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
        }
        if (stopping_)
            break;
        bool cursorChanged = false;
        bool layoutChanged = false;
        readEvents(&cursorChanged, &layoutChanged);
        if (xcb_connection_has_error(c)) {
            fail(FrameSourceFailure::connectionLost,
                 QStringLiteral("The connection to the X11 display was lost."));
            return;
        }
        if (layoutChanged && !displayPresent()) {
            fail(FrameSourceFailure::displayGone, displayGoneText());
            return;
        }

        // The first picture waits (a little) for other windows to paint what ours covered
        // when they got their own contents.
        if (first)
            settle(&cursorChanged, &layoutChanged);
        bool changed = damaged() || first;
        if (settings_.showCursor) {
            auto pointer = xcbReply(
                xcb_query_pointer_reply(c, xcb_query_pointer(c, connection_->root()), nullptr));
            const QPoint at = pointer ? QPoint(pointer->root_x, pointer->root_y) : pointer_;
            if ((at != pointer_ && (nearArea(at) || nearArea(pointer_))) ||
                (cursorChanged && nearArea(at)))
                changed = true;
            pointer_ = at;
        }

        ScreenFrame frame;
        frame.hostTime = HostClock::now();
        if (changed) {
            frame.image = grab();
            if (!frame.image.isNull()) {
                frame.complete = true;
                first = false;
                if (settings_.showCursor)
                    drawCursor(frame.image);
            } else if (xcb_connection_has_error(c)) {
                fail(FrameSourceFailure::connectionLost,
                     QStringLiteral("The connection to the X11 display was lost."));
                return;
            }
        }
        onFrame_(frame);

        // Ticks that were missed (a slow handler, a busy machine) are skipped, not caught up.
        const double now = HostClock::now();
        deadline += interval;
        if (deadline <= now)
            deadline += (std::floor((now - deadline) / interval) + 1) * interval;
    }
}
