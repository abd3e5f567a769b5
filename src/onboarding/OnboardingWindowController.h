#pragma once

// The first-run window.
// TODO(onboarding): the onboarding window replaces this minimal form.
namespace OnboardingWindowController {
// Opens (creating it once) the first-run window and brings it to the front.
void show();
} // namespace OnboardingWindowController
