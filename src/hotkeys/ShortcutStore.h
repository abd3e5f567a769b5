#pragma once

#include "core/AppAction.h"
#include "hotkeys/SystemScreenshotShortcuts.h"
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
// desktop's screenshot keys. A key that another client holds is never taken from an
// action's working key. The layout it is handed names the keys wherever the table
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
    // The classic keys that the desktop keeps: named in its screenshot settings, or held by
    // another client (a window manager's key bindings), in the classic order.
    const QList<Shortcut>& takenClassicKeys() const { return takenClassicKeys_; }
    bool classicKeysTaken() const { return !takenClassicKeys_.isEmpty(); }
    // Each classic action has exactly its classic shortcut.
    bool usesClassicKeys() const;
    // The classic assignments worth offering: keys nobody else keeps that their action
    // does not have yet.
    QList<SystemScreenshotShortcuts::ClassicAssignment> offeredClassicKeys() const;
    // Keys asked for at the latest assignment of an action that another client holds; the
    // action kept its previous key. Cleared by the action's next assignment and by load().
    const QMap<AppAction, Shortcut>& refused() const { return refused_; }

    // What a pressed hot key calls, on the GUI thread.
    std::function<void(AppAction)> handler;

    void load();
    void save();
    // Gives the shortcut to the action, taking it from any other action that holds it;
    // none clears the action's shortcut. Saves and registers all. A shortcut that another
    // client holds is refused: nothing changes but refused().
    void set(std::optional<Shortcut> shortcut, AppAction action);
    // Gives each classic key that no other client holds to its action, as set() does; a
    // held one is refused and its action keeps its key.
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
    // True, noting the refusal, when another client holds the shortcut; else clears the
    // action's earlier refusal.
    bool refuseIfHeldElsewhere(const Shortcut& shortcut, AppAction action);
    void markConflict(const Shortcut& shortcut);

    Defaults& defaults_;
    HotKeyCenter& center_;
    KeyboardLayout* layout_;
    SystemShortcuts systemShortcuts_;
    QMap<AppAction, Shortcut> shortcuts_;
    QSet<AppAction> conflicts_;
    QSet<AppAction> systemReserved_;
    QList<Shortcut> takenClassicKeys_;
    QMap<AppAction, Shortcut> refused_;
};
