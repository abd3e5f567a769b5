#pragma once

#include "settings/SettingsEnvironment.h"
#include "settings/SettingsNav.h"
#include "settings/SettingsPage.h"
#include "settings/SettingsWindow.h"

#include <QObject>
#include <QPointer>
#include <optional>

class WindowKeeper;

// The one settings window: created on the first open(), kept by the window keeper only while
// it is open, and counted once as an open window of the application. The selected page
// lives in nav(), which outlives the window. GUI thread only.
class SettingsWindowController : public QObject {
    Q_OBJECT
public:
    SettingsWindowController(SettingsEnvironment environment, WindowKeeper& windows);
    ~SettingsWindowController() override;

    // Selects the page (when given), creates the window if none is open, and brings it to
    // the front with the keyboard focus.
    void open(std::optional<SettingsPage> page = std::nullopt);
    SettingsNav& nav() { return nav_; }
    // The open window; null while none is open.
    SettingsWindow* window() const { return window_; }

private:
    void windowWillClose();

    SettingsEnvironment environment_;
    QPointer<WindowKeeper> windows_;
    SettingsNav nav_;
    QPointer<SettingsWindow> window_;
    QPointer<SettingsWindow> closing_; // closed, its deletion still queued
};
