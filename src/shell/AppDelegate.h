#pragma once

#include "core/AppAction.h"
#include "core/RequestToken.h"
#include "platform/session/Autostart.h"
#include "recording/session/DeviceRecorderController.h"
#include "recording/session/RecordingController.h"

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

class ActionDispatcher;
class RecordingInputs;
class RecordingStateSource;
class Services;
class OnboardingWindowController;
class SettingsWindowController;
class StatusItemController;
class URLCommandRouter;

// The application delegate: runs the start-up sequence, owns the status item and its menu,
// and is where actions, URLs, opened files and "reopen" requests enter the application.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // `services` must outlive the delegate.
    explicit AppDelegate(Services& services);
    ~AppDelegate() override;

    // The start-up sequence, once the application object exists.
    void applicationDidFinishLaunching();

    // Performs one user action (see ActionDispatcher).
    void perform(AppAction action, RequestToken token = {});
    // A status-menu row's action: perform() 0.15 s later, after the menu has closed.
    void menuAction(const QVariant& representedObject);

    // Handles a URL or file given on the command line or forwarded by a second process
    // (see URLCommandRouter). Takes the text as received: commands are matched
    // case-sensitively, and QUrl would lower-case the host.
    void handle(const QString& urlText);

    // Another launch of the application while it runs: opens the settings window when no
    // window is visible.
    void applicationShouldHandleReopen(bool hasVisibleWindows);

    // The status item follows the recording and interval-capture state.
    void updateStatusItem(RecordingController::State state);
    void updateIntervalStatus(const std::optional<QString>& progress);

    // Rebuilds the status menu just before it opens.
    void menuNeedsUpdate();
    DeviceRecorderController::Environment deviceRecorderEnvironment();

    // Rows of the status menu and the application menu that act at once.
    void openSettings();
    void checkForUpdates();
    void grantPermission();

    QMenu& statusMenu() { return statusMenu_; }
    StatusItemController* statusItem() const { return statusItem_.get(); }

private:
    void createStatusItem();
    QIcon statusItemImage() const;
    void registerHotKeys();
    bool screenCaptureAccessGranted() const;
    void showPermissionPrompt();
    void reportStatusItemPlace();
    void createSettingsWindowController();
    void installOnboarding();

    Services& services_;
    QMenu statusMenu_;
    std::unique_ptr<ActionDispatcher> dispatcher_;
    std::unique_ptr<URLCommandRouter> urls_;
    std::unique_ptr<StatusItemController> statusItem_;
    Autostart autostart_ = Autostart::forThisProgram();
    std::unique_ptr<RecordingInputs> recordingInputs_;
    std::unique_ptr<SettingsWindowController> settings_;
    std::unique_ptr<OnboardingWindowController> onboarding_;
    // What the status item reads of the recording session.
    std::unique_ptr<RecordingStateSource> recordingState_;
};
