/*
 * Turns what the X server, the sound server and the camera probes answer into one PermissionState.
 * system() binds the real probes as callables without running them; read() later calls them one
 * after another on the caller's thread. A callable that is not set is skipped, and its field takes
 * a fallback.
 */
#include "onboarding/PermissionChecks.h"

#include "capture/core/CaptureService.h"
#include "platform/capture/DeviceProbe.h"
#include "platform/display/DisplayConnection.h"

QString toString(AuthorizationStatus status) {
    switch (status) {
    case AuthorizationStatus::notDetermined:
        return QStringLiteral("notDetermined");
    case AuthorizationStatus::restricted:
        return QStringLiteral("restricted");
    case AuthorizationStatus::denied:
        return QStringLiteral("denied");
    case AuthorizationStatus::authorized:
        break;
    }
    return QStringLiteral("authorized");
}

PermissionState PermissionChecks::read() const {
    PermissionState state;
    // With no check set the screen counts as readable, unlike the other fields, which fall back to
    // false or `restricted`.
    const std::optional<QString> problem = screenProblem ? screenProblem() : std::nullopt;
    state.screen = !problem.has_value();
    state.screenProblem = problem.value_or(QString());
    state.syntheticInput = syntheticInput && syntheticInput();
    state.keystrokes = keystrokes && keystrokes();
    if (microphone)
        state.mic = microphone();
    if (camera)
        state.camera = camera();
    return state;
}

// `listed` is tested first, so (false, true) is still `restricted`; (true, false) gives `denied`
// and (true, true) `authorized`.
AuthorizationStatus PermissionChecks::microphoneStatus(bool listed, bool opens) {
    if (!listed)
        return AuthorizationStatus::restricted;
    return opens ? AuthorizationStatus::authorized : AuthorizationStatus::denied;
}

PermissionChecks PermissionChecks::system(const CaptureService& capture,
                                          const X11Connection* connection) {
    PermissionChecks checks;
    // The shell's launch check: a display that answers, and a root grab on it that works.
    checks.screenProblem = [&capture]() -> std::optional<QString> {
        // The display comes first: its own message is the more basic cause, and the grab is only
        // tried once the display reports no problem.
        if (const std::optional<QString> problem = DisplayConnection::problem())
            return problem;
        if (!capture.hasScreenAccess())
            return QStringLiteral("The X server refused to let Vistrel read the screen.");
        return std::nullopt;
    };
    checks.syntheticInput = [connection] {
        return DeviceProbe::syntheticInputAvailable(connection);
    };
    checks.keystrokes = DeviceProbe::keystrokesAvailable;
    checks.microphone = [] {
        const bool listed = DeviceProbe::microphoneAvailable();
        // The short-circuit keeps the default source from being opened when none is listed; the
        // result is `restricted` either way.
        return microphoneStatus(listed, listed && DeviceProbe::microphoneOpens());
    };
    // No camera becomes `restricted`, the same value an unlisted microphone gets, so readers treat
    // both as a missing device.
    checks.camera = [] {
        switch (DeviceProbe::cameraAccess()) {
        case DeviceProbe::CameraAccess::granted:
            return AuthorizationStatus::authorized;
        case DeviceProbe::CameraAccess::denied:
            return AuthorizationStatus::denied;
        case DeviceProbe::CameraAccess::none:
            break;
        }
        return AuthorizationStatus::restricted;
    };
    return checks;
}
