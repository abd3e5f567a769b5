#pragma once

#include "onboarding/OnboardingEnvironment.h"

class OnboardingWindow;

// The one welcome guide window: created by show() when none is open, counted once as an
// open window of the application, and forgotten when it closes. Closing it by any road
// marks the guide as seen ("onboardingCompleted"). GUI thread only.
namespace OnboardingWindowController {

// The environment every window is built with from now on (the shell, at start-up).
// Without one, show() opens nothing.
void install(OnboardingEnvironment environment);

// Opens (creating it once) the welcome guide and brings it to the front.
void show();

// The open window; null while none is open.
OnboardingWindow* window();

} // namespace OnboardingWindowController
