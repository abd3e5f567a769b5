#pragma once

#include "core/AppAction.h"
#include "platform/hotkeys/Shortcut.h"

#include <QKeySequence>
#include <QVariant>
#include <functional>
#include <optional>

class KeyboardLayout;
class QAction;
class QMenu;
class Services;

// The status menu, made anew each time it opens so that its titles, keys and optional rows
// follow the current settings, hot keys and state.
namespace StatusMenuBuilder {

// Everything the rows depend on, read just before the menu opens.
struct State {
    qint64 selfTimerSeconds = 5;
    std::function<std::optional<Shortcut>(AppAction)> shortcutFor;
    bool translationAvailable = false; // the on-device language model can translate
    bool anyPinLocked = false;
    bool desktopIconsHidden = false;
    bool canRestoreCard = false;
    bool screenAccessGranted = true;
    // Names the hot keys' keys; none names only the keys with fixed names.
    KeyboardLayout* keyboardLayout = nullptr;

    // The application's current state; `screenAccess` answers the access row, the services
    // the settings, the desktop icons and the restore row.
    static State current(const std::function<bool()>& screenAccess, Services& services);
};

// Where the rows go. Action rows hand their data (the action's raw value) to menuAction.
struct Targets {
    std::function<void(const QVariant&)> menuAction;
    std::function<void()> pinLast;
    std::function<void()> pinFromClipboard;
    std::function<void()> unlockPins;
    std::function<void()> openVideoInStudio;
    std::function<void()> recordDevice;
    std::function<void()> openSettings;
    std::function<void()> checkForUpdates;
    std::function<void()> grantPermission;
    std::function<void()> quit;
};

// Clears `menu` and adds every row in order.
void build(QMenu& menu, const State& state, const Targets& targets);

// The key shown beside an action's row: its hot key in the Linux wording, none when the
// action has no hot key or the key has no menu form.
QKeySequence keySequence(const std::optional<Shortcut>& shortcut, KeyboardLayout* layout);

} // namespace StatusMenuBuilder
