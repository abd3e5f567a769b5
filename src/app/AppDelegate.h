#pragma once

#include "app/AppAction.h"
#include "recording/RecordingController.h"

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QString>
#include <optional>

class QSystemTrayIcon;

// The application delegate: runs the start-up sequence, owns the status item and its menu,
// and is where actions, URLs, opened files and "reopen" requests enter the application.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    AppDelegate();
    ~AppDelegate() override;

    // The start-up sequence, once the application object exists.
    void applicationDidFinishLaunching();

    // Performs one user action.
    void perform(AppAction action);

    // Handles a URL or file URL given on the command line or forwarded by a second
    // process. Takes the text as received: commands are matched case-sensitively, and
    // QUrl would lower-case the host.
    void handle(const QString& urlText);

    // Another launch of the application while it runs: opens the settings window when no
    // window is visible.
    void applicationShouldHandleReopen(bool hasVisibleWindows);

    // The status item follows the recording and interval-capture state.
    void updateStatusItem(RecordingController::State state);
    void updateIntervalStatus(const std::optional<QString>& progress);

    // The action named by a vistrel:// URL's host, compared on the raw text.
    static std::optional<AppAction> actionForUrl(const QString& urlText);

private:
    void createStatusItem();
    QIcon statusItemImage() const;
    void registerHotKeys();
    bool screenCaptureAccessGranted() const;
    void showPermissionPrompt();
    void menuNeedsUpdate();

    QSystemTrayIcon* statusItem_ = nullptr;
    QMenu statusMenu_;
};
