/*
 * Turns a finished selection into a future image tagged with its capture kind. A window selection
 * is captured live and may get a background; an area is cut from a frozen snapshot when possible
 * and otherwise captured live. Settings are read from the coordinator's environment when the image
 * is requested.
 */
#include "capture/SelectionImage.h"

#include "capture/CaptureCoordinator.h"
#include "capture/CaptureService.h"
#include "capture/WindowBackground.h"
#include "core/Prefs.h"
#include "core/ScreenGeometry.h"
#include "core/settings/CapturePrefs.h"

#include <QScreen>
#include <cmath>

// The coordinator is also the QObject parent and deletes this object, so the reference stays valid
// for as long as it is needed.
SelectionImage::SelectionImage(CaptureCoordinator& coordinator)
    : QObject(&coordinator)
    , coordinator_(coordinator) {}

// On a screen whose origin is (1920, 0), a global x of 2000 becomes 80.
QRectF SelectionImage::displayLocal(const QRectF& rect, const QScreen* screen) {
    if (!screen)
        return rect;
    return rect.translated(-QPointF(screen->geometry().topLeft()));
}

std::optional<ScreenImage> SelectionImage::crop(const ScreenImage& snapshot, const QRectF& local) {
    const double scale = snapshot.scale > 0 ? snapshot.scale : 1;
    // Rounds outward so that partly covered pixels are kept: at scale 1.5, 11 to 21 points become
    // pixels 16 to 32.
    const double left = std::floor(local.left() * scale), top = std::floor(local.top() * scale);
    const double right = std::ceil(local.right() * scale),
                 bottom = std::ceil(local.bottom() * scale);
    const QRect pixels(int(left), int(top), int(right - left), int(bottom - top));
    // QImage::copy would pad an area outside the image with blank pixels, so such an area gives no
    // crop and image() falls back to a live capture.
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
        // A window selection must carry its window; the optional is read unchecked.
        const WindowInfo window = *selection.window;
        QFuture<ScreenImage> captured =
            env.captureWindow(window.id, CapturePrefs::windowShadow.value(*env.settings));
        if (!windowBackground)
            return captured.then(this, [](ScreenImage image) {
                return Result(std::pair(image, CaptureKind::window));
            });
        // The background step returns a future of its own, and unwrap() flattens the nesting so
        // that the last step receives the image. Settings and pictures are captured by reference
        // and must outlive the chain.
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
    // Stored before the capture starts, so the area is remembered even if the capture fails. It is
    // display-local and saved with its display's ID.
    if (remember)
        Prefs::setLastArea(LastArea{local, storedID}, *env.settings);
    // The setting now, not the overlay's: it may have changed while the overlay was up.
    if (CapturePrefs::freezeScreen.value(*env.settings) && snapshots.contains(storedID))
        if (auto cropped = crop(snapshots.value(storedID), local))
            return QtFuture::makeReadyFuture(Result(std::pair(*cropped, kind)));
    // Reached when freezing is off, the display has no snapshot or the crop did not fit.
    return env
        .captureDisplay(ScreenGeometry::displayID(screen), local,
                        CapturePrefs::captureCursor.value(*env.settings))
        .then(this, [kind](ScreenImage image) { return Result(std::pair(image, kind)); });
}
