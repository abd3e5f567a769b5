#include "onboarding/OnboardingEnvironment.h"

#include "capture/PermissionPrompt.h"
#include "intelligence/AIService.h"

OnboardingEnvironment OnboardingEnvironment::system(ShortcutStore& shortcuts, Defaults& defaults) {
    OnboardingEnvironment environment;
    environment.permissions = PermissionStatus::Environment::system();
    environment.shortcuts = &shortcuts;
    environment.defaults = &defaults;
    environment.intelligenceAvailable = AIService::isAvailable;
    environment.intelligenceStatus = AIService::statusText;
    environment.relaunch = PermissionPrompt::relaunch;
    return environment;
}
