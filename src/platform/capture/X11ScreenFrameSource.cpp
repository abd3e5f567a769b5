#include "platform/capture/X11ScreenFrameSource.h"

#include "core/UserError.h"
#include "platform/capture/X11Connection.h"
#include "platform/capture/X11ImageGrabber.h"
#include "platform/capture/X11ScreenSource.h"
#include "platform/capture/X11WindowComposer.h"
#include "platform/clock/HostClock.h"
#include "platform/display/DisplayConnection.h"

#include <QPainter>
#include <cerrno>
#include <cmath>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>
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
// Free grab segments kept while recording: as many frames as may be in flight (queued for the
// encoder, being encoded, being grabbed).
constexpr size_t ringSegments = 8;
// How often a window list holding windows of unknown owner is read again without a change
// being reported (a frame that got its client later).
constexpr double ownerRecheckSeconds = 1.0;
// The nice value the capture thread asks for: busy programs at the default priority must not
// delay its ticks.
constexpr int captureNice = -10;

timespec toTimespec(double seconds) {
    timespec ts{};
    ts.tv_sec = time_t(std::floor(seconds));
    ts.tv_nsec = long((seconds - std::floor(seconds)) * 1e9);
    return ts;
}

QString displayGoneText() {
    return QStringLiteral("That display is no longer available.");
}

bool structureEvent(uint8_t type) {
    switch (type) {
    case XCB_DESTROY_NOTIFY:
    case XCB_UNMAP_NOTIFY:
    case XCB_MAP_NOTIFY:
    case XCB_REPARENT_NOTIFY:
    case XCB_CONFIGURE_NOTIFY:
    case XCB_GRAVITY_NOTIFY:
    case XCB_CIRCULATE_NOTIFY:
        return true;
    default:
        return false;
    }
}

// Raises the calling thread's priority as far as captureNice where this process may (a
// privileged one, or one whose RLIMIT_NICE allows it); elsewhere it stays where it is.
void raiseThreadPriority() {
    const auto thread = id_t(gettid());
    if (setpriority(PRIO_PROCESS, thread, captureNice) == 0)
        return;
    rlimit limit{};
    if (getrlimit(RLIMIT_NICE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return;
    const int lowest = 20 - int(limit.rlim_cur);
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, thread);
    if (errno == 0 && lowest < current)
        setpriority(PRIO_PROCESS, thread, std::max(lowest, captureNice));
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
    , grabber_(std::make_unique<X11ImageGrabber>(connection_.get(), X11ImageGrabber::Segments::lend,
                                                 ringSegments))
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
    // The window list is read again only when the root's children change.
    const uint32_t structure = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &structure);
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

void X11ScreenFrameSource::readEvents(bool queued) {
    xcb_connection_t* c = connection_->get();
    while (xcb_generic_event_t* event =
               queued ? xcb_poll_for_queued_event(c) : xcb_poll_for_event(c)) {
        const uint8_t type = event->response_type & 0x7f;
        if (type == xfixesEvents_ + XCB_XFIXES_CURSOR_NOTIFY)
            cursorChanged_ = true;
        else if (randr_ && (type == randrEvents_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                            type == randrEvents_ + XCB_RANDR_NOTIFY))
            layoutChanged_ = true;
        else if (structureEvent(type))
            windowsChanged_ = true;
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

void X11ScreenFrameSource::refreshWindows(bool always) {
    const double now = HostClock::now();
    // Watched windows are followed by reading the list, as their clients paint.
    if (!always && !windowsChanged_ && !composer_->watching() &&
        (composer_->settled() || now - listedAt_ < ownerRecheckSeconds))
        return;
    windowsChanged_ = false;
    windows_ = composer_->topLevels();
    listedAt_ = now;
}

QList<quint64> X11ScreenFrameSource::includedWindows() const {
    QMutexLocker lock(&includedMutex_);
    return included_;
}

bool X11ScreenFrameSource::damaged(xcb_xfixes_fetch_region_cookie_t cookie) {
    auto reply = xcbReply(xcb_xfixes_fetch_region_reply(connection_->get(), cookie, nullptr));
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

bool X11ScreenFrameSource::leftOutOverArea(const QList<quint64>& included,
                                           std::vector<X11WindowComposer::TopLevel>* shown) const {
    bool over = false;
    shown->clear();
    for (const auto& top : windows_) {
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

QImage X11ScreenFrameSource::picture(X11ImageGrabber::Request grab, const QList<quint64>& included,
                                     double* hostTime) {
    // Decided afresh for every frame: the root as it is while none of our windows (other
    // than the included ones) overlaps the area, else composed without them.
    const xcb_window_t root = connection_->root();
    const uint8_t depth = connection_->screen()->root_depth;
    std::vector<X11WindowComposer::TopLevel> shown;
    bool compose = leftOutOverArea(included, &shown);
    if (!compose) {
        if (!grab.pending()) {
            *hostTime = HostClock::now();
            grab = grabber_->ask(root, settings_.area, depth);
        }
        QImage screen = grabber_->take(grab);
        // A window of ours mapped or moved over the area before the server read it shows in
        // the screen; its notification came before the grab's reply, so the list read now
        // holds every window the grab may show.
        readEvents();
        refreshWindows(false);
        compose = leftOutOverArea(included, &shown);
        if (!compose) {
            composed_ = false;
            return screen;
        }
    }
    grabber_->drop(grab);
    *hostTime = HostClock::now();
    QImage image = composer_->compose(settings_.area, shown);
    if (!image.isNull()) {
        composed_ = true;
        return image;
    }
    composed_ = false;
    return grabber_->grab(root, settings_.area, depth);
}

void X11ScreenFrameSource::settle() {
    xcb_connection_t* c = connection_->get();
    const double until = HostClock::now() + settleSeconds;
    refreshWindows(true);
    while (composer_->stale(settings_.area) && !stopping_ && HostClock::now() < until &&
           !xcb_connection_has_error(c)) {
        // Painting is read back rather than waited on: another look every 20 ms.
        const timespec pause{0, 20'000'000};
        nanosleep(&pause, nullptr);
        readEvents();
        refreshWindows(true);
    }
}

void X11ScreenFrameSource::keepCursor(xcb_xfixes_get_cursor_image_cookie_t cookie) {
    auto cursor = xcbReply(xcb_xfixes_get_cursor_image_reply(connection_->get(), cookie, nullptr));
    if (!cursor)
        return;
    // XFixes gives premultiplied ARGB, one 32-bit value per pixel.
    cursor_ = cursor->width == 0 || cursor->height == 0
                  ? QImage()
                  : QImage(reinterpret_cast<const uchar*>(
                               xcb_xfixes_get_cursor_image_cursor_image(cursor.get())),
                           cursor->width, cursor->height, QImage::Format_ARGB32_Premultiplied)
                        .copy();
    hotspot_ = QPoint(cursor->xhot, cursor->yhot);
}

void X11ScreenFrameSource::drawCursor(QImage& image) const {
    if (cursor_.isNull())
        return;
    // The hotspot sits at the pointer.
    const QPoint at = pointer_ - hotspot_ - settings_.area.topLeft();
    if (!QRect(at, cursor_.size()).intersects(image.rect()))
        return;
    QPainter painter(&image);
    painter.drawImage(at, cursor_);
}

void X11ScreenFrameSource::run() {
    raiseThreadPriority();
    xcb_connection_t* c = connection_->get();
    const xcb_window_t root = connection_->root();
    const double interval = 1.0 / std::max(1, settings_.fps);
    composer_->begin();
    // The screen redrawn as the windows got their own contents is no change of the picture.
    xcb_damage_subtract(c, damage_, XCB_NONE, XCB_NONE);
    connection_->sync();
    // The slot of the frame-rate grid the tick serves, and when it starts: at the slot's
    // start, or at once when it is late.
    double due = HostClock::now();
    double wakeAt = due;
    bool first = true;
    bool busy = false; // the last tick found the area changed
    while (!stopping_) {
        const timespec wake = toTimespec(wakeAt);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
        }
        if (stopping_)
            break;
        readEvents();
        if (xcb_connection_has_error(c)) {
            fail(FrameSourceFailure::connectionLost,
                 QStringLiteral("The connection to the X11 display was lost."));
            return;
        }
        if (layoutChanged_) {
            layoutChanged_ = false;
            if (!displayPresent()) {
                fail(FrameSourceFailure::displayGone, displayGoneText());
                return;
            }
        }

        // The first picture waits (a little) for other windows to paint what ours covered
        // when they got their own contents.
        if (first)
            settle();
        refreshWindows(false);
        const QList<quint64> included = includedWindows();

        // One round trip: the damage, the pointer, the cursor image after a change and, while
        // the screen keeps changing and none of ours is over the area, the grab itself.
        xcb_damage_subtract(c, damage_, XCB_NONE, region_);
        const auto damage = xcb_xfixes_fetch_region(c, region_);
        std::optional<xcb_query_pointer_cookie_t> pointer;
        std::optional<xcb_xfixes_get_cursor_image_cookie_t> cursor;
        const bool cursorChanged = cursorChanged_;
        if (settings_.showCursor) {
            pointer = xcb_query_pointer(c, root);
            if (cursorChanged_ || cursor_.isNull()) {
                cursor = xcb_xfixes_get_cursor_image(c);
                cursorChanged_ = false;
            }
        }
        ScreenFrame frame;
        frame.hostTime = HostClock::now();
        std::vector<X11WindowComposer::TopLevel> shown;
        X11ImageGrabber::Request grab;
        if (busy && !first && !leftOutOverArea(included, &shown))
            grab = grabber_->ask(root, settings_.area, connection_->screen()->root_depth);
        else
            xcb_flush(c);

        bool changed = damaged(damage) || first;
        if (pointer) {
            auto reply = xcbReply(xcb_query_pointer_reply(c, *pointer, nullptr));
            const QPoint at = reply ? QPoint(reply->root_x, reply->root_y) : pointer_;
            if ((at != pointer_ && (nearArea(at) || nearArea(pointer_))) ||
                (cursorChanged && nearArea(at)))
                changed = true;
            pointer_ = at;
        }
        if (cursor)
            keepCursor(*cursor);
        if (settings_.showCursor) {
            // A cursor change that came in with the replies is drawn in this frame already.
            readEvents(true);
            if (cursorChanged_) {
                cursorChanged_ = false;
                keepCursor(xcb_xfixes_get_cursor_image(c));
                changed = changed || nearArea(pointer_);
            }
        }
        busy = changed;

        if (changed) {
            frame.image = picture(std::move(grab), included, &frame.hostTime);
            if (!frame.image.isNull()) {
                frame.complete = true;
                // The writer places frames on the frame-rate grid from the first one on: the
                // ticks keep to that grid (the first may have waited to settle).
                if (first)
                    due = frame.hostTime;
                first = false;
                if (settings_.showCursor)
                    drawCursor(frame.image);
            } else if (xcb_connection_has_error(c)) {
                fail(FrameSourceFailure::connectionLost,
                     QStringLiteral("The connection to the X11 display was lost."));
                return;
            }
        } else {
            grabber_->drop(grab);
        }
        onFrame_(frame);

        // Ticks that were missed (a slow grab, a busy machine) are skipped, not caught up. A
        // late tick starts at once and serves the slot nearest to its start, which the writer
        // places it on: a grab that takes longer than a frame still gives a picture as often
        // as it can.
        due += interval;
        const double now = HostClock::now();
        wakeAt = due;
        if (due <= now) {
            due += std::round((now - due) / interval) * interval;
            wakeAt = now;
        }
    }
}
