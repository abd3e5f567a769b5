#pragma once

#include <QColor>
#include <QPoint>
#include <QString>
#include <optional>

// Small X11 questions the harness asks while it sets up a display.
namespace X11Probe {
// A window manager announces itself with _NET_SUPPORTING_WM_CHECK on the root window.
bool windowManagerRunning(const QString& display);
// A tray host owns the selection _NET_SYSTEM_TRAY_S0.
bool trayHostRunning(const QString& display);
// Whether another client could take the keyboard and the pointer now (it takes and
// returns them): false while a grab, such as the selection overlay's, holds them.
bool inputFree(const QString& display);
// Whether the keyboard focus lies in the window `window` (itself or one of its children).
bool focusWithin(const QString& display, quint32 window);
// The colour the screen shows at `at` (root coordinates), none when it cannot be read.
std::optional<QColor> pixel(const QString& display, const QPoint& at);
// Polls pixel() until it shows `color`; false when it did not within `timeoutMs`.
bool waitForPixel(const QString& display, const QPoint& at, const QColor& color,
                  int timeoutMs = 10000);
} // namespace X11Probe
