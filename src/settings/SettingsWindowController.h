#pragma once

#include "settings/SettingsEnvironment.h"
#include "settings/SettingsNav.h"
#include "settings/SettingsPage.h"
#include "settings/SettingsWindow.h"

#include <QObject>
#include <QPointer>
#include <optional>

// The one settings window: created on the first open(), kept only while it is open, and
// counted once as an open window of the application. The selected page lives in nav(),
// which outlives the window. GUI thread only.
class SettingsWindowController : public QObject {
    Q_OBJECT
public:
    explicit SettingsWindowController(SettingsEnvironment environment);
    ~SettingsWindowController() override;

    // Selects the page (when given), creates the window if none is open, and brings it to
    // the front with the keyboard focus.
    void open(std::optional<SettingsPage> page = std::nullopt);
    SettingsNav& nav() { return nav_; }
    // The open window; null while none is open.
    SettingsWindow* window() const { return window_; }

    // The application's entry: open() on the controller the shell installed at start-up.
    // Without one (a process that never installed it) the call is only logged.
    static void show(std::optional<SettingsPage> page = std::nullopt);
    static void install(SettingsWindowController* controller);

private:
    void windowWillClose();

    SettingsEnvironment environment_;
    SettingsNav nav_;
    QPointer<SettingsWindow> window_;
    QPointer<SettingsWindow> closing_; // closed, its deletion still queued
};
