/*
 * Pins a picture from the last capture or the clipboard through the navigator, or shows a short
 * HUD message and pins nothing when there is none.
 */
#include "shell/StatusMenuActions.h"

#include "capture/flow/CaptureCoordinator.h"
#include "design/HUD.h"
#include "design/Navigator.h"

#include <QClipboard>
#include <QGuiApplication>
#include <cmath>

namespace StatusMenuActions {

void pinLast(const CaptureCoordinator& capture, Navigator& navigator) {
    const auto& last = capture.lastCapture;
    if (!last) {
        HUD::show("No capture yet", "tray", 1.6);
        return;
    }
    navigator.pin(last->image);
}

double pinScale(const QImage& image) {
    // An image 300 pixels wide at ratio 1.5 is 200 points wide, and 300 / 200 = 1.5 rounds to 2. A
    // null image has width 0 and takes the early return.
    const double points = image.width() / image.devicePixelRatio();
    if (!(points > 0))
        return 1;
    return std::max(1.0, std::round(image.width() / points));
}

void pinFromClipboard(Navigator& navigator) {
    const QImage image = QGuiApplication::clipboard()->image();
    if (image.isNull()) {
        HUD::show("No image on the clipboard", "exclamationmark.triangle.fill", 2.5);
        return;
    }
    ScreenImage pinned{image, pinScale(image)};
    // The scale travels beside the bitmap, which itself keeps a ratio of 1.
    pinned.image.setDevicePixelRatio(1);
    navigator.pin(pinned);
}

} // namespace StatusMenuActions
