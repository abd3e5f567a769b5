#pragma once

#include <QtGlobal>
#include <optional>

// The one table between stored key codes and X keys. Stored shortcuts name a key by its
// position on the ANSI keyboard (the virtual key codes, 18 is the 1 key, 36 Return); each
// position stands for the keysym that key types on a US layout, and the current keymap
// turns that keysym into an X keycode (see KeyboardLayout).
namespace KeyCodeTable {
// The keysym of a virtual key code, or none when the code names no key of the table.
std::optional<quint32> keysym(quint32 virtualKeyCode);
// F14 to F20: standard keymaps give those keys vendor keysyms (XF86Launch5, ...), so
// they are found by their evdev key number instead. None for every other key code.
std::optional<quint32> fallbackXKeyCode(quint32 virtualKeyCode);
// The virtual key code of a keysym (upper-case letters count as their key), or none.
std::optional<quint32> virtualKeyCode(quint32 keysym);
// The keysym of an X keysym name such as "Print" or "a" (case-insensitive), or none.
std::optional<quint32> keysymFromName(const QString& name);
// The text a keysym types ("" for keys that type nothing).
QString keysymText(quint32 keysym);
} // namespace KeyCodeTable
