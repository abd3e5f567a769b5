#pragma once

#include "onboarding/OnboardingEnvironment.h"

#include <QObject>
#include <QPointer>

class OnboardingWindow;
class WindowKeeper;

// The one welcome guide window: created by show() when none is open, kept by the window
// keeper and counted once as an open window of the application, and forgotten when it
// closes. Closing it by any road marks the guide as seen ("onboardingCompleted"). The shell
// makes one at start-up. GUI thread only.
class OnboardingWindowController : public QObject {
    Q_OBJECT
public:
    // Every window is built with `environment`; `windows` keeps it while it is open.
    OnboardingWindowController(OnboardingEnvironment environment, WindowKeeper& windows);
    ~OnboardingWindowController() override;

    // Opens (creating it once) the welcome guide and brings it to the front.
    void show();

    // The open window; null while none is open.
    OnboardingWindow* window() const;

private:
    void windowWillClose(OnboardingWindow* window);

    OnboardingEnvironment environment_;
    QPointer<WindowKeeper> windows_;
    QPointer<OnboardingWindow> window_;
};
