#pragma once

#include <QString>

// Small X11 questions the harness asks while it sets up a display.
namespace X11Probe {
// A window manager announces itself with _NET_SUPPORTING_WM_CHECK on the root window.
bool windowManagerRunning(const QString& display);
// A tray host owns the selection _NET_SYSTEM_TRAY_S0.
bool trayHostRunning(const QString& display);
// Whether another client could take the keyboard and the pointer now (it takes and
// returns them): false while a grab, such as the selection overlay's, holds them.
bool inputFree(const QString& display);
} // namespace X11Probe
