#include "recording/VideoEditorWindowController.h"

#include "app/StandIn.h"

namespace VideoEditorWindowController {

void open(const QString&, bool gif) {
    StandIn::called(gif ? QStringLiteral("VideoEditorWindowController.open(gif)")
                        : QStringLiteral("VideoEditorWindowController.open"));
}

} // namespace VideoEditorWindowController
