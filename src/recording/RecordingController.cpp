#include "recording/RecordingController.h"

RecordingController& RecordingController::shared() {
    static RecordingController controller;
    return controller;
}
