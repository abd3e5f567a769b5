#pragma once

#include "onboarding/PermissionChecks.h"
#include "onboarding/PermissionRow.h"

#include <QWidget>
#include <functional>

class PermissionStatus;
class QLabel;
class ShortcutCaps;
class ShortcutStore;

// Step 0 of the welcome guide: the screen, input and media permissions as cards, in the
// order the user should grant them (the next one to act on carries a ring), a relaunch hint
// while the screen cannot be read after it was asked for, and a row that invites the user to
// try the main shortcut. Everything is derived from the status each time it changes.
class PermissionsStep : public QWidget {
public:
    PermissionsStep(PermissionStatus& status, ShortcutStore* shortcuts,
                    std::function<void()> relaunch, QWidget* parent = nullptr);

    // The microphone and camera card for what the checks found: a device that is not there
    // (restricted) is named as missing and never asked for; the card is allowed once every
    // device there is, is authorized, and has no control when there is none at all.
    struct MediaCard {
        QString detail;
        PermissionRow::State state;
    };
    static MediaCard mediaCard(AuthorizationStatus mic, AuthorizationStatus camera);

    PermissionRow& screenRow() const { return *screen_; }
    PermissionRow& accessibilityRow() const { return *accessibility_; }
    PermissionRow& mediaRow() const { return *media_; }
    // The relaunch hint and its "Reopen App" button.
    QWidget& relaunchHint() const { return *hint_; }
    QString tryItText() const;
    ShortcutCaps& tryItCaps() const { return *caps_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refreshRows();

    PermissionStatus& status_;
    PermissionRow* screen_;
    QWidget* hint_;
    PermissionRow* accessibility_;
    PermissionRow* media_;
    QLabel* tryIt_;
    ShortcutCaps* caps_;
};
