#include "onboarding/OnboardingWindowController.h"

#include "core/TestLog.h"
#include "design/AppActivation.h"
#include "onboarding/OnboardingWindow.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <optional>

namespace OnboardingWindowController {
namespace {

std::optional<OnboardingEnvironment>& installed() {
    static std::optional<OnboardingEnvironment> environment;
    return environment;
}

QPointer<OnboardingWindow>& shared() {
    static QPointer<OnboardingWindow> window;
    return window;
}

// The window closed: forgotten, deleted once its close has finished, counted out.
void windowWillClose(OnboardingWindow* window) {
    if (shared() == window)
        shared() = nullptr;
    window->deleteLater();
    AppActivation::windowClosed();
    TestLog::record("window-closed", {{"window", "onboarding"}});
}

} // namespace

void install(OnboardingEnvironment environment) {
    installed() = std::move(environment);
}

void show() {
    QPointer<OnboardingWindow>& window = shared();
    if (!window && !installed())
        return;
    const bool created = !window;
    if (created) {
        window = new OnboardingWindow(*installed());
        OnboardingWindow* made = window;
        made->onClose = [made] { windowWillClose(made); };
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = made->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            made->move(frame.topLeft());
        }
    }
    window->show();
    window->raise();
    window->activateWindow();
    if (created) {
        AppActivation::windowOpened(window);
        TestLog::record("window-opened", {{"window", "onboarding"}});
    }
}

OnboardingWindow* window() {
    return shared();
}

} // namespace OnboardingWindowController
