/*
 * Produces the picture for a finished selection. A window is captured anew and may be set on a
 * background; an area is cut from the frozen snapshot if freezing is still on, and otherwise
 * grabbed from the screen. When a snapshot exists but is not used, the grab is repeated until the
 * screen matches it or time runs out. Coordinates go from global points to display-local points,
 * and to device pixels only when a snapshot is cut.
 */
#include "capture/flow/SelectionImage.h"

#include "capture/core/CaptureService.h"
#include "capture/flow/CaptureCoordinator.h"
#include "capture/selection/WindowBackground.h"
#include "core/Prefs.h"
#include "core/ScreenGeometry.h"
#include "core/settings/CapturePrefs.h"

#include <QDeadlineTimer>
#include <QPromise>
#include <QScreen>
#include <QTimer>
#include <cmath>
#include <functional>
#include <memory>

SelectionImage::SelectionImage(CaptureCoordinator& coordinator)
    : QObject(&coordinator)
    , coordinator_(coordinator) {}

// Subtracts the screen's origin: on a screen whose corner is at (1920, 0), a rectangle at (2000,
// 100) becomes one at (80, 100) of the same size. Without a screen the rectangle comes back
// unchanged.
QRectF SelectionImage::displayLocal(const QRectF& rect, const QScreen* screen) {
    if (!screen)
        return rect;
    return rect.translated(-QPointF(screen->geometry().topLeft()));
}

std::optional<ScreenImage> SelectionImage::crop(const ScreenImage& snapshot, const QRectF& local) {
    // A missing or negative scale counts as 1, so points and pixels coincide.
    const double scale = snapshot.scale > 0 ? snapshot.scale : 1;
    // Edges round outwards so that partly covered pixels are kept. At scale 1.5, a span from 10.3
    // to 20.6 points is 15.45 to 30.9 pixels and becomes 15 to 31, 16 pixels wide.
    const double left = std::floor(local.left() * scale), top = std::floor(local.top() * scale);
    const double right = std::ceil(local.right() * scale),
                 bottom = std::ceil(local.bottom() * scale);
    const QRect pixels(int(left), int(top), int(right - left), int(bottom - top));
    // The whole rectangle must fit: even one pixel beyond the snapshot gives none rather than a
    // copy padded with blank pixels, and image() then turns to a fresh grab.
    if (pixels.isEmpty() || !snapshot.image.rect().contains(pixels))
        return std::nullopt;
    return ScreenImage{snapshot.image.copy(pixels), snapshot.scale};
}

QFuture<SelectionImage::Result> SelectionImage::image(const SelectionResult& selection,
                                                      const Snapshots& snapshots, CaptureKind kind,
                                                      bool remember, bool windowBackground) {
    const CaptureEnvironment& env = coordinator_.environment();
    switch (selection.kind) {
    case SelectionResult::Kind::cancelled:
        return QtFuture::makeReadyFuture(Result());
    case SelectionResult::Kind::window: {
        const WindowInfo window = *selection.window;
        QFuture<ScreenImage> captured =
            env.captureWindow(window.id, CapturePrefs::windowShadow.value(*env.settings));
        if (!windowBackground)
            return captured.then(this, [](ScreenImage image) {
                return Result(std::pair(image, CaptureKind::window));
            });
        // Applying the background is itself asynchronous, so the continuation yields a future
        // within a future and unwrap() flattens it. Settings and pictures are captured by
        // reference and must outlive the capture; `pictures` must be set whenever a background is
        // wanted.
        return captured
            .then(this,
                  [this, frame = window.frame, &settings = *env.settings,
                   &pictures = *env.pictures](ScreenImage image) {
                      return WindowBackground::apply(image, frame, settings, pictures, this);
                  })
            .unwrap()
            .then(this,
                  [](ScreenImage image) { return Result(std::pair(image, CaptureKind::window)); });
    }
    case SelectionResult::Kind::area:
    case SelectionResult::Kind::allInOne:
        break;
    }
    QScreen* screen = selection.screen;
    const QRectF local = displayLocal(selection.rect, screen);
    const DisplayID storedID = ScreenGeometry::displayID(screen);
    // Happens before any grab, so the area is remembered even if the capture then fails.
    if (remember)
        Prefs::setLastArea(LastArea{local, storedID}, *env.settings);
    // The setting now, not the overlay's: it may have changed while the overlay was up.
    if (CapturePrefs::freezeScreen.value(*env.settings) && snapshots.contains(storedID))
        if (auto cropped = crop(snapshots.value(storedID), local))
            return QtFuture::makeReadyFuture(Result(std::pair(*cropped, kind)));
    const DisplayID displayID = ScreenGeometry::displayID(screen);
    const bool cursor = CapturePrefs::captureCursor.value(*env.settings);
    QFuture<ScreenImage> captured;
    // A snapshot is still present here when freezing was switched off meanwhile or the crop did
    // not fit. It then serves only as a reference for telling when the screen has repainted.
    if (snapshots.contains(storedID))
        captured = afterRepaint(displayID, local, cursor, snapshots.value(storedID));
    else
        captured = env.captureDisplay(displayID, local, cursor);
    return captured.then(this,
                         [kind](ScreenImage image) { return Result(std::pair(image, kind)); });
}

QFuture<ScreenImage> SelectionImage::afterRepaint(DisplayID display, const QRectF& local,
                                                  bool cursor, const ScreenImage& snapshot) {
    // Stays null if the area cannot be cut from the snapshot; the first successful grab is then
    // accepted without comparison.
    QImage expected;
    try {
        const double scale = snapshot.scale > 0 ? snapshot.scale : 1;
        expected = snapshot.image.copy(
            CaptureService::deviceArea(local, QRect(QPoint(), snapshot.image.size()), scale));
    } catch (...) {
        // An area the snapshot cannot show: the grab says what is wrong with it.
    }
    // Shared because QPromise cannot be copied, while std::function needs a copyable callable; all
    // attempts fulfil this one promise.
    auto promise = std::make_shared<QPromise<ScreenImage>>();
    promise->start();
    const QDeadlineTimer deadline(kRepaintWaitMs);
    // The function holds a shared pointer to itself, which keeps it alive between timer ticks.
    // That cycle has to be broken on each final path, or the function and the images it captured
    // would never be freed.
    auto attempt = std::make_shared<std::function<void()>>();
    *attempt = [this, display, local, cursor, expected, deadline, promise, attempt] {
        const CaptureEnvironment& env = coordinator_.environment();
        // Grabs without the pointer whatever `cursor` says, so that a pointer drawn into the grab
        // cannot spoil the comparison.
        env.captureDisplay(display, local, false)
            .then(this, [this, display, local, cursor, expected, deadline, promise,
                         attempt](QFuture<ScreenImage> done) {
                const CaptureEnvironment& env = coordinator_.environment();
                try {
                    // result() rethrows a failed grab, which sends it to the catch block below
                    // instead of another attempt.
                    ScreenImage grabbed = done.result();
                    // QImage treats images of different formats as unequal even when they look the
                    // same, so the expected picture is first converted to the grab's format.
                    const bool repainted =
                        expected.isNull() ||
                        grabbed.image == expected.convertToFormat(grabbed.image.format());
                    if (!repainted && !deadline.hasExpired()) {
                        // The next attempt starts 15 ms after this grab has arrived, without
                        // blocking the event loop. Slow grabs therefore mean fewer attempts, and
                        // one begun just before the deadline may finish after it.
                        QTimer::singleShot(kRepaintPollMs, this, [attempt] { (*attempt)(); });
                        return;
                    }
                    *attempt = nullptr; // ends the cycle of the function and its copies
                    if (!cursor) {
                        // The grab that matched, or the last one at the deadline, is itself the
                        // result, so no further capture is needed.
                        promise->addResult(std::move(grabbed));
                        promise->finish();
                        return;
                    }
                    // The pointer goes into the picture from a grab of its own.
                    env.captureDisplay(display, local, true)
                        .then(this,
                              [promise](ScreenImage withCursor) {
                                  promise->addResult(std::move(withCursor));
                                  promise->finish();
                              })
                        .onFailed(this, [promise] {
                            // Within a handler that takes no argument the failure is still the
                            // current exception. Forwarding it lets the caller see the real error
                            // instead of an abandoned promise.
                            promise->setException(std::current_exception());
                            promise->finish();
                        });
                } catch (...) {
                    *attempt = nullptr;
                    // Passes the original exception on, so the future returned to image() fails
                    // with the capture's own error.
                    promise->setException(std::current_exception());
                    promise->finish();
                }
            });
    };
    (*attempt)();
    return promise->future();
}
