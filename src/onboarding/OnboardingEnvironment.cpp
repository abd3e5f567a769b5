/*
 * Fills in what the caller's objects and the machine can supply; the other fields keep their empty
 * defaults.
 */
#include "onboarding/OnboardingEnvironment.h"

#include "capture/selection/PermissionPrompt.h"

OnboardingEnvironment OnboardingEnvironment::system(ShortcutStore& shortcuts, Defaults& defaults,
                                                    const CaptureService& capture,
                                                    const X11Connection* connection) {
    OnboardingEnvironment environment;
    environment.permissions = PermissionStatus::Environment::system(capture, connection, defaults);
    // Only the addresses are kept, so both objects must outlive the environment.
    environment.shortcuts = &shortcuts;
    environment.defaults = &defaults;
    environment.relaunch = PermissionPrompt::relaunch;
    return environment;
}
