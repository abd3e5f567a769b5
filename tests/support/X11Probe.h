#pragma once

#include <QString>

// Small X11 questions the harness asks while it sets up a display.
namespace X11Probe {
// A window manager announces itself with _NET_SUPPORTING_WM_CHECK on the root window.
bool windowManagerRunning(const QString& display);
// A tray host owns the selection _NET_SYSTEM_TRAY_S0.
bool trayHostRunning(const QString& display);
} // namespace X11Probe
