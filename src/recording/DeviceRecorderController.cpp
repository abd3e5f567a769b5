/*
 * Passes the call to StandIn::called under a fixed name.
 */
#include "recording/DeviceRecorderController.h"

#include "core/StandIn.h"

namespace DeviceRecorderController {

void show() {
    StandIn::called("DeviceRecorderController.show");
}

} // namespace DeviceRecorderController
