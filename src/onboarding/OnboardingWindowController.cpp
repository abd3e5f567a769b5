#include "onboarding/OnboardingWindowController.h"

namespace OnboardingWindowController {

void show() {}

} // namespace OnboardingWindowController
