#include "onboarding/OnboardingEnvironment.h"

#include "capture/PermissionPrompt.h"

OnboardingEnvironment OnboardingEnvironment::system(ShortcutStore& shortcuts, Defaults& defaults) {
    OnboardingEnvironment environment;
    environment.permissions = PermissionStatus::Environment::system();
    environment.shortcuts = &shortcuts;
    environment.defaults = &defaults;
    environment.relaunch = PermissionPrompt::relaunch;
    return environment;
}
