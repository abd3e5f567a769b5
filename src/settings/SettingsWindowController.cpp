/*
 * Creates one window on demand and raises that same window on later calls. Closing it runs
 * windowWillClose(), which moves it from window_ to closing_ and queues its deletion, so open()
 * can build a new one before the old one is gone. The destructor deletes whatever either pointer
 * still holds.
 */
#include "settings/SettingsWindowController.h"

#include "core/TestLog.h"
#include "design/WindowKeeper.h"
#include "settings/SettingsWindow.h"

namespace {
const QString kWindowKind = QStringLiteral("settings");
} // namespace

SettingsWindowController::SettingsWindowController(SettingsEnvironment environment,
                                                   WindowKeeper& windows)
    : environment_(std::move(environment))
    , windows_(&windows) {}

SettingsWindowController::~SettingsWindowController() {
    delete closing_; // its pages must not outlive the services they were made with
    // An open window goes with the controller; the keeper counts it out then.
    if (window_) {
        window_->onClose = nullptr;
        delete window_;
    }
}

void SettingsWindowController::open(std::optional<SettingsPage> page) {
    if (page)
        nav_.setPage(*page);
    TestLog::record("settings-shown", {{"page", page ? toString(*page) : QString()}});
    if (!windows_ || (window_ && windows_->raise(kWindowKind)))
        return;
    window_ = new SettingsWindow(nav_, environment_);
    window_->onClose = [this] { windowWillClose(); };
    WindowKeeper::centre(window_, WindowKeeper::Placement::mainScreen);
    windows_->opened(this, window_, kWindowKind);
}

void SettingsWindowController::windowWillClose() {
    SettingsWindow* window = window_;
    window_ = nullptr;
    window->onClose = nullptr;
    // Deferred because this runs inside the window's own closeEvent(), which still has to return;
    // closing_ lets the destructor delete it sooner.
    window->deleteLater();
    closing_ = window;
    if (windows_)
        windows_->closed(this);
}
