#pragma once

#include "core/AppAction.h"
#include "platform/hotkeys/Shortcut.h"

#include <QStringList>
#include <QWidget>

class QHBoxLayout;
class KeyboardLayout;
class ShortcutStore;

// An action's current global shortcut as a row of key caps ("Ctrl", "Alt", "Shift", "1"),
// or "Not set" when the action has none; redrawn whenever the store's shortcuts change.
// `small` draws the caps at 88 %. The row's accessible name is "Shortcut Ctrl+Alt+Shift+1".
class ShortcutCaps : public QWidget {
    Q_OBJECT

public:
    ShortcutCaps(AppAction action, bool small, ShortcutStore* store, QWidget* parent = nullptr);

    // The texts of the caps: each modifier set, in the usual order (Meta, Ctrl, Alt,
    // Shift), then the key's name.
    static QStringList caps(const Shortcut& shortcut, KeyboardLayout* layout);
    // What the row shows now: the caps' texts, or none with "Not set".
    QStringList shown() const { return shown_; }

private:
    void rebuild();

    AppAction action_;
    bool small_;
    ShortcutStore* store_;
    QHBoxLayout* layout_;
    QStringList shown_;
};
