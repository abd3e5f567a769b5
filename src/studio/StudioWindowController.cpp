/*
 * Each entry point only reports its own name to StandIn::called; open() ignores its argument.
 */
#include "studio/StudioWindowController.h"

#include "core/StandIn.h"

namespace StudioWindowController {

void openVideoFromDisk() {
    StandIn::called("StudioWindowController.openVideoFromDisk");
}

void open(const QString&) {
    StandIn::called("StudioWindowController.open");
}

} // namespace StudioWindowController
