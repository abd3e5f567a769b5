#pragma once

#include <QStringList>

// The screenshot key bindings of the running desktop. Linux keeps no system-wide table of
// them; GNOME stores its own in GSettings, which is read when GNOME is the desktop and
// its schema is installed. Other desktops offer none.
namespace DesktopScreenshotKeys {
// The accelerators ("Print", "<Shift>Print", "<Alt>Print") of the enabled bindings in
// the order of the desktop's settings; empty when the desktop offers none.
QStringList accelerators();
// Whether the desktop has a keyboard settings page that openKeyboardSettings() can open
// (GNOME with its control centre installed).
bool hasKeyboardSettings();
// Opens the desktop's keyboard settings when the desktop has such a page; else nothing.
void openKeyboardSettings();
} // namespace DesktopScreenshotKeys
