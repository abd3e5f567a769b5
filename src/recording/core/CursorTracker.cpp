/*
 * Gathers pointer positions, clicks and key times in host time while recording, then rewrites them
 * in video time. The pointer tracker's handlers turn pixels into fractions of the region, pass
 * them to the journal and append them under the mutex; finish() stops the tracker before it
 * converts the track. The region and the screen list are set in the constructor and not changed
 * afterwards, so the handlers read them without the lock.
 */
#include "recording/core/CursorTracker.h"

#include "platform/clock/HostClock.h"
#include "recording/core/CursorJournal.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <cmath>

namespace {

constexpr double kSamplesPerSecond = 60;
// Samples this far before the video's first frame are kept, so the cursor is known at once.
constexpr double kEarliestSample = -0.5;

QList<CursorTracker::ScreenMap> screenMaps() {
    QList<CursorTracker::ScreenMap> maps;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return maps;
    for (const QScreen* screen : QGuiApplication::screens()) {
        // Qt keeps each screen's top-left corner and scales what lies within it.
        const QRect points = screen->geometry();
        const double ratio = screen->devicePixelRatio();
        // A screen at (1920, 0) of 1280 x 720 points with ratio 2 covers 2560 x 1440 pixels from
        // that same corner.
        maps.append(
            {QRect(points.topLeft(), (QSizeF(points.size()) * ratio).toSize()), QRectF(points)});
    }
    return maps;
}

} // namespace

CursorTracker::CursorTracker(const QRectF& region, bool cursorHidden,
                             std::unique_ptr<PointerTracker> pointer,
                             std::shared_ptr<CursorJournal> journal)
    : pointer_(std::move(pointer))
    , journal_(std::move(journal))
    , start_(HostClock::now())
    , screens_(screenMaps()) {
    track_.region = region;
    track_.cursorHidden = cursorHidden;
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // The signal below reports only changes, so the focus at the start has to be read here.
        // The flag is atomic because the key handler reads it from the tracker's thread.
        ownFocus_ = app->focusWindow() != nullptr;
        connect(app, &QGuiApplication::focusWindowChanged, this,
                [this](QWindow* window) { ownFocus_ = window != nullptr; });
    }
    // Without a pointer tracker, finish() still returns a track with the region and the cursor
    // flag, but no samples.
    if (!pointer_)
        return;
    PointerTracker::Handlers handlers;
    handlers.sample = [this](double t, QPoint at) { note(track_.samples, t, at, false); };
    handlers.click = [this](double t, QPoint at) { note(track_.clicks, t, at, true); };
    handlers.key = [this](double t) {
        // Tested before the journal and the track, so a key typed into this application reaches
        // neither.
        if (ownFocus_.load())
            return;
        if (journal_)
            journal_->key(t);
        std::lock_guard lock(mutex_);
        if (!track_.keys)
            track_.keys = QList<double>();
        track_.keys->append(t);
    };
    // Comes last because handlers may run from here on, and they use the region, the screens and
    // the focus flag set above.
    pointer_->start(std::move(handlers), kSamplesPerSecond);
}

// The handlers hold `this`, so tracking must end before the members go. After a finish() this is a
// second stop, which the pointer tracker has to accept.
CursorTracker::~CursorTracker() {
    stop();
}

void CursorTracker::stop() {
    if (pointer_)
        pointer_->stop();
}

void CursorTracker::note(QList<CursorTrack::Sample>& list, double time, QPoint at, bool click) {
    const QPointF p = toGlobal(at, screens_);
    const QRectF& r = track_.region; // never changes after construction
    // For a region at (100, 50) of 800 x 600, a pointer at (500, 200) gives x = 400 / 800 = 0.5
    // and y = 150 / 600 = 0.25.
    const double x = (p.x() - r.left()) / r.width();
    const double y = (p.y() - r.top()) / r.height();
    if (journal_ && click)
        journal_->click(time, x, y);
    else if (journal_)
        journal_->sample(time, x, y);
    std::lock_guard lock(mutex_);
    list.append({time, x, y});
}

QPointF CursorTracker::toGlobal(QPoint pixels, const QList<ScreenMap>& screens) {
    if (screens.isEmpty())
        return QPointF(pixels);
    const ScreenMap* map = &screens.first();
    // Where pixel rectangles overlap, the screen listed first wins.
    for (const ScreenMap& s : screens)
        if (s.pixels.contains(pixels)) {
            map = &s;
            break;
        }
    const double sx = map->pixels.width() > 0 ? map->points.width() / map->pixels.width() : 1;
    const double sy = map->pixels.height() > 0 ? map->points.height() / map->pixels.height() : 1;
    // With pixels 2560 x 1440 and points 1280 x 720, both from (1920, 0), pixel (2920, 500)
    // becomes 1920 + 1000 * 0.5 = 2420 and 500 * 0.5 = 250.
    return {map->points.x() + (pixels.x() - map->pixels.x()) * sx,
            map->points.y() + (pixels.y() - map->pixels.y()) * sy};
}

CursorTrack CursorTracker::finish(std::optional<double> videoStart) {
    // Stops before locking: a handler still running needs the mutex, and waiting for it while
    // holding the mutex could block for good.
    stop();
    std::lock_guard lock(mutex_);
    return fromOrigin(track_, videoStart.value_or(start_));
}

CursorTrack CursorTracker::finish(const std::function<std::optional<double>(double)>& videoTime) {
    stop();
    std::lock_guard lock(mutex_);
    return throughMapping(track_, videoTime);
}

// With origin 100, a sample at 99.6 is kept as -0.4 and one at 99.4 is dropped; a click at 99.6 is
// dropped too.
CursorTrack CursorTracker::fromOrigin(const CursorTrack& host, double origin) {
    CursorTrack out;
    out.region = host.region;
    out.cursorHidden = host.cursorHidden;
    for (const CursorTrack::Sample& s : host.samples)
        if (s.t - origin >= kEarliestSample)
            out.samples.append({s.t - origin, s.x, s.y});
    for (const CursorTrack::Click& c : host.clicks)
        if (c.t - origin >= 0)
            out.clicks.append({c.t - origin, c.x, c.y});
    if (host.keys) {
        out.keys = QList<double>();
        for (double k : *host.keys)
            if (k - origin >= 0)
                out.keys->append(k - origin);
    }
    return out;
}

CursorTrack CursorTracker::throughMapping(const CursorTrack& host,
                                          const std::function<std::optional<double>(double)>& map) {
    CursorTrack out;
    out.region = host.region;
    out.cursorHidden = host.cursorHidden;
    // Tests whether the mapping gave a time, not the time itself, so 0 is kept, and so is a
    // negative time, unlike for clicks and keys.
    for (const CursorTrack::Sample& s : host.samples)
        if (const auto t = map(s.t))
            out.samples.append({*t, s.x, s.y});
    for (const CursorTrack::Click& c : host.clicks)
        if (const auto t = map(c.t); t && *t >= 0)
            out.clicks.append({*t, c.x, c.y});
    if (host.keys) {
        out.keys = QList<double>();
        for (double k : *host.keys)
            if (const auto t = map(k); t && *t >= 0)
                out.keys->append(*t);
    }
    return out;
}
