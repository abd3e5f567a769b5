#include "settings/SettingsWindowController.h"

#include "core/TestLog.h"
#include "design/AppActivation.h"
#include "settings/SettingsWindow.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
QPointer<SettingsWindowController> installedController;
}

SettingsWindowController::SettingsWindowController(SettingsEnvironment environment)
    : environment_(std::move(environment)) {}

SettingsWindowController::~SettingsWindowController() {
    delete closing_; // its pages must not outlive the services they were made with
    if (window_) {
        window_->onClose = nullptr;
        delete window_;
        AppActivation::windowClosed();
    }
}

void SettingsWindowController::install(SettingsWindowController* controller) {
    installedController = controller;
}

void SettingsWindowController::show(std::optional<SettingsPage> page) {
    if (installedController)
        installedController->open(page);
    else
        TestLog::record("settings-shown", {{"page", page ? toString(*page) : QString()}});
}

void SettingsWindowController::open(std::optional<SettingsPage> page) {
    if (page)
        nav_.setPage(*page);
    TestLog::record("settings-shown", {{"page", page ? toString(*page) : QString()}});
    const bool created = !window_;
    if (created) {
        window_ = new SettingsWindow(nav_, environment_);
        window_->onClose = [this] { windowWillClose(); };
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = window_->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            window_->move(frame.topLeft());
        }
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
    if (created) {
        AppActivation::windowOpened(window_);
        TestLog::record("window-opened", {{"window", "settings"}});
    }
}

void SettingsWindowController::windowWillClose() {
    SettingsWindow* window = window_;
    window_ = nullptr;
    window->onClose = nullptr;
    window->deleteLater();
    closing_ = window;
    AppActivation::windowClosed();
    TestLog::record("window-closed", {{"window", "settings"}});
}
