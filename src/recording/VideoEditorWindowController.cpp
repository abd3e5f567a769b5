/*
 * Reports the call to StandIn under one of two names, chosen by the flag; the path is unused.
 */
#include "recording/VideoEditorWindowController.h"

#include "core/StandIn.h"

namespace VideoEditorWindowController {

void open(const QString&, bool gif) {
    StandIn::called(gif ? QStringLiteral("VideoEditorWindowController.open(gif)")
                        : QStringLiteral("VideoEditorWindowController.open"));
}

} // namespace VideoEditorWindowController
