#include "onboarding/OnboardingEnvironment.h"

#include "capture/PermissionPrompt.h"
#include "hotkeys/ShortcutStore.h"
#include "intelligence/AIService.h"

OnboardingEnvironment OnboardingEnvironment::system() {
    OnboardingEnvironment environment;
    environment.permissions = PermissionStatus::Environment::system();
    environment.shortcuts = &ShortcutStore::shared();
    environment.intelligenceAvailable = AIService::isAvailable;
    environment.intelligenceStatus = AIService::statusText;
    environment.relaunch = PermissionPrompt::relaunch;
    return environment;
}
