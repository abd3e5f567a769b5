#include "shell/StatusMenuActions.h"

#include "capture/CaptureCoordinator.h"
#include "design/HUD.h"
#include "pin/PinController.h"

#include <QClipboard>
#include <QGuiApplication>
#include <cmath>

namespace StatusMenuActions {

void pinLast() {
    const auto& last = CaptureCoordinator::shared().lastCapture;
    if (!last) {
        HUD::show("No capture yet", "tray", 1.6);
        return;
    }
    PinController::pin(last->image);
}

double pinScale(const QImage& image) {
    const double points = image.width() / image.devicePixelRatio();
    if (!(points > 0))
        return 1;
    return std::max(1.0, std::round(image.width() / points));
}

void pinFromClipboard() {
    const QImage image = QGuiApplication::clipboard()->image();
    if (image.isNull()) {
        HUD::show("No image on the clipboard", "exclamationmark.triangle.fill", 2.5);
        return;
    }
    ScreenImage pinned{image, pinScale(image)};
    // The scale travels beside the bitmap, which itself keeps a ratio of 1.
    pinned.image.setDevicePixelRatio(1);
    PinController::pin(pinned);
}

} // namespace StatusMenuActions
