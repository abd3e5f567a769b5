#include "recording/DeviceRecorderController.h"

#include "app/StandIn.h"

namespace DeviceRecorderController {

void show() {
    StandIn::called("DeviceRecorderController.show");
}

} // namespace DeviceRecorderController
