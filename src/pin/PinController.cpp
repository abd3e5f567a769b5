#include "pin/PinController.h"

#include "app/StandIn.h"

namespace PinController {

bool anyLocked() {
    return false;
}

void pin(const ScreenImage& image) {
    StandIn::called(QStringLiteral("PinController.pin(scale %1)").arg(image.scale));
}

void unlockAll() {
    StandIn::called("PinController.unlockAll");
}

} // namespace PinController
