#pragma once

#include "core/AppAction.h"
#include "platform/hotkeys/Shortcut.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <functional>
#include <optional>

class Defaults;
class HotKeyCenter;
class KeyboardLayout;

// The table of global hot keys: which shortcut runs which action. Loaded from the user
// default "shortcuts" (JSON data, one member per action: a shortcut or null) with the
// factory keys for missing members, changed under a one-key-one-action rule, and
// registered as system-wide hot keys; reports refused grabs and clashes with the
// desktop's screenshot keys. The layout it is handed names the keys wherever the table
// is shown.
class ShortcutStore : public QObject {
    Q_OBJECT
public:
    using SystemShortcuts = std::function<QList<Shortcut>()>;

    // Loads at once from `defaults`; registers nothing until registerAll().
    ShortcutStore(Defaults& defaults, HotKeyCenter& center, KeyboardLayout* layout,
                  SystemShortcuts systemShortcuts);

    // The layout that names the keys; nullptr when there is none (no display).
    KeyboardLayout* layout() const { return layout_; }
    // What the user sees for the action's shortcut ("Ctrl+Alt+Shift+4"); "" when it has none.
    QString displayName(AppAction action) const;

    std::optional<Shortcut> shortcut(AppAction action) const;
    const QMap<AppAction, Shortcut>& shortcuts() const { return shortcuts_; }
    // Actions whose hot key was refused at the last registration (or the last resume).
    const QSet<AppAction>& conflicts() const { return conflicts_; }
    // Actions whose shortcut equals an enabled screenshot shortcut of the desktop.
    const QSet<AppAction>& systemReserved() const { return systemReserved_; }
    bool classicKeysTaken() const { return classicKeysTaken_; }
    // Each classic action has exactly its classic shortcut.
    bool usesClassicKeys() const;

    // What a pressed hot key calls, on the GUI thread.
    std::function<void(AppAction)> handler;

    void load();
    void save();
    // Gives the shortcut to the action, taking it from any other action that holds it;
    // none clears the action's shortcut. Saves and registers all.
    void set(std::optional<Shortcut> shortcut, AppAction action);
    void useClassicKeys();
    void refreshSystemReserved();
    void registerAll();

    // The eleven factory shortcuts (Ctrl+Alt+Shift and one key).
    static QMap<AppAction, Shortcut> factoryAssignment();

Q_SIGNALS:
    // Any of shortcuts, conflicts, systemReserved or classicKeysTaken changed.
    void changed();
    // After every registerAll(), once all of the state above is up to date.
    void shortcutsChanged();

private:
    void takeFromOthers(const Shortcut& shortcut, AppAction keeper);
    void markConflict(const Shortcut& shortcut);

    Defaults& defaults_;
    HotKeyCenter& center_;
    KeyboardLayout* layout_;
    SystemShortcuts systemShortcuts_;
    QMap<AppAction, Shortcut> shortcuts_;
    QSet<AppAction> conflicts_;
    QSet<AppAction> systemReserved_;
    bool classicKeysTaken_ = false;
};
