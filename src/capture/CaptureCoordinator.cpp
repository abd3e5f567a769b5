/*
 * Hands out one process-wide coordinator, whose entry points each pass their own name to
 * StandIn::called and leave lastCapture untouched.
 */
#include "capture/CaptureCoordinator.h"

#include "app/StandIn.h"

// Built on the first call, which the language makes thread-safe for a local static, and kept until
// the process exits. The private constructor keeps other code from making a second one.
CaptureCoordinator& CaptureCoordinator::shared() {
    static CaptureCoordinator coordinator;
    return coordinator;
}

void CaptureCoordinator::allInOne() {
    StandIn::called("CaptureCoordinator.allInOne");
}
void CaptureCoordinator::captureArea() {
    StandIn::called("CaptureCoordinator.captureArea");
}
void CaptureCoordinator::capturePreviousArea() {
    StandIn::called("CaptureCoordinator.capturePreviousArea");
}
void CaptureCoordinator::captureFullscreen() {
    StandIn::called("CaptureCoordinator.captureFullscreen");
}
void CaptureCoordinator::captureWindow() {
    StandIn::called("CaptureCoordinator.captureWindow");
}
void CaptureCoordinator::selfTimer() {
    StandIn::called("CaptureCoordinator.selfTimer");
}
void CaptureCoordinator::captureText() {
    StandIn::called("CaptureCoordinator.captureText");
}
void CaptureCoordinator::captureAndTranslate() {
    StandIn::called("CaptureCoordinator.captureAndTranslate");
}
