#include "recording/RecordingController.h"

#include "core/StandIn.h"

RecordingController& RecordingController::shared() {
    static RecordingController controller;
    return controller;
}

void RecordingController::stop() {
    StandIn::called(discardOnStop ? "RecordingController.stop(discard)"
                                  : "RecordingController.stop");
}

void RecordingController::toggle(bool gif) {
    StandIn::called(gif ? "RecordingController.toggle(gif)" : "RecordingController.toggle");
}

void RecordingController::togglePause() {
    StandIn::called("RecordingController.togglePause");
}

void RecordingController::start(bool gif, const QRectF&, QScreen*) {
    StandIn::called(gif ? "RecordingController.start(gif)" : "RecordingController.start");
}

void RecordingController::importMedia(const QString&) {
    StandIn::called("RecordingController.importMedia");
}
