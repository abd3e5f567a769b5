#pragma once

class QWidget;

// Floating panels of our own (quick-access cards, pins): kept above other windows on every
// desktop and out of task bars and pagers. On X11 that is _NET_WM_STATE_ABOVE, _STICKY,
// _SKIP_TASKBAR and _SKIP_PAGER, set on the unmapped window so that a window manager reads
// them when it maps it (call before every show); without a window manager it changes nothing.
namespace FloatingWindow {
void prepare(QWidget* window);
// The same for windows that lie on the desktop under every other window (the desktop-icon
// covers): _NET_WM_STATE_BELOW instead of ABOVE, and no input focus ever. Call before
// every show.
void prepareBelow(QWidget* window);
// After a below window was shown: without a window manager that keeps it in the below
// layer, restacks it just above the desktop windows (_NET_WM_WINDOW_TYPE_DESKTOP), else to
// the bottom. Nothing under a window manager.
void lowerToDesktop(QWidget* window);
}
