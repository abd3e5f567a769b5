#include "onboarding/OnboardingEnvironment.h"

#include "capture/PermissionPrompt.h"
#include "intelligence/AIService.h"

OnboardingEnvironment OnboardingEnvironment::system(ShortcutStore& shortcuts, Defaults& defaults,
                                                    const CaptureService& capture,
                                                    const X11Connection* connection) {
    OnboardingEnvironment environment;
    environment.permissions = PermissionStatus::Environment::system(capture, connection, defaults);
    environment.shortcuts = &shortcuts;
    environment.defaults = &defaults;
    environment.intelligenceAvailable = AIService::isAvailable;
    environment.intelligenceStatus = AIService::statusText;
    environment.relaunch = PermissionPrompt::relaunch;
    return environment;
}
