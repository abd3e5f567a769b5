/*
 * Passes the name of the call to StandIn::called and opens no window.
 */
#include "annotate/AnnotateWindowController.h"

#include "app/StandIn.h"

namespace AnnotateWindowController {

void openFromFile() {
    StandIn::called("AnnotateWindowController.openFromFile");
}

} // namespace AnnotateWindowController
