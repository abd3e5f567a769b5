#include "scrolling/ScrollCaptureController.h"

#include "core/StandIn.h"

ScrollCaptureController& ScrollCaptureController::shared() {
    static ScrollCaptureController controller;
    return controller;
}

void ScrollCaptureController::start(std::optional<QRectF>, QScreen*) {
    StandIn::called("ScrollCaptureController.start");
}
