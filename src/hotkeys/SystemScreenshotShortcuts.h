#pragma once

#include "core/AppAction.h"
#include "platform/hotkeys/Shortcut.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The desktop's own screenshot shortcuts. When one of our hot keys equals one of them the
// shortcut store lists that action as reserved by the system; the settings page can also
// give the desktop's customary screenshot keys to our own actions.
namespace SystemScreenshotShortcuts {

struct ClassicAssignment {
    AppAction action;
    Shortcut shortcut;
    QString role; // what the key does, as the settings card names it ("Area")
};

// Print for the full screen, Shift+Print for an area, Alt+Print for the all-in-one bar, in
// this order. Print is stored as key code 105.
const QList<ClassicAssignment>& classicAssignments();
// Their names as the user sees them, in that order ("Print", "Shift+Print", "Alt+Print").
QStringList classicNames();
// The three names as one phrase: "Print, Shift+Print and Alt+Print".
QString classicList();
// Names joined as one phrase: "Print", "Print and Alt+Print", "A, B and C".
QString phrase(const QStringList& names);

// The enabled screenshot shortcuts of the desktop, in the desktop's order; none on a
// desktop that does not publish them.
QList<Shortcut> activeShortcuts();

// A desktop accelerator ("<Shift>Print", "<Primary><Alt>4", "<Super>s") as a shortcut;
// none when it is empty, names an unknown modifier or a key our key codes cannot store.
std::optional<Shortcut> parseAccelerator(const QString& accelerator);

// Whether the desktop has keyboard settings that openKeyboardSettings() can open.
bool hasKeyboardSettings();
// Opens the desktop's keyboard settings, when the desktop has them.
void openKeyboardSettings();

} // namespace SystemScreenshotShortcuts
