#include "onboarding/OnboardingWindowController.h"

#include "design/WindowKeeper.h"
#include "onboarding/OnboardingWindow.h"

namespace {
const QString kWindowKind = QStringLiteral("onboarding");
} // namespace

OnboardingWindowController::OnboardingWindowController(OnboardingEnvironment environment,
                                                       WindowKeeper& windows)
    : environment_(std::move(environment))
    , windows_(&windows) {}

OnboardingWindowController::~OnboardingWindowController() {
    // An open window goes with the controller; the keeper counts it out then.
    if (window_) {
        window_->onClose = nullptr;
        delete window_;
    }
}

OnboardingWindow* OnboardingWindowController::window() const {
    return window_;
}

void OnboardingWindowController::show() {
    if (!windows_ || (window_ && windows_->raise(kWindowKind)))
        return;
    window_ = new OnboardingWindow(environment_);
    OnboardingWindow* made = window_;
    made->onClose = [this, made] { windowWillClose(made); };
    WindowKeeper::centre(made, WindowKeeper::Placement::mainScreen);
    windows_->opened(this, made, kWindowKind);
}

// The window closed: forgotten, deleted once its close has finished, counted out.
void OnboardingWindowController::windowWillClose(OnboardingWindow* window) {
    if (window_ == window)
        window_ = nullptr;
    window->deleteLater();
    if (windows_)
        windows_->closed(this);
}
