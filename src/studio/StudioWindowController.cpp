#include "studio/StudioWindowController.h"

#include "app/StandIn.h"

namespace StudioWindowController {

void openVideoFromDisk() {
    StandIn::called("StudioWindowController.openVideoFromDisk");
}

} // namespace StudioWindowController
