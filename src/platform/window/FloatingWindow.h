#pragma once

class QWidget;

// Floating panels of our own (quick-access cards, pins): kept above other windows on every
// desktop and out of task bars and pagers. On X11 that is _NET_WM_STATE_ABOVE, _STICKY,
// _SKIP_TASKBAR and _SKIP_PAGER, set on the unmapped window so that a window manager reads
// them when it maps it (call before every show); without a window manager it changes nothing.
namespace FloatingWindow {
void prepare(QWidget* window);
// The same for windows that lie on the desktop under every other window (the desktop-icon
// covers): _NET_WM_STATE_BELOW instead of ABOVE, the desktop window type and no input focus
// ever. Call before every show; DesktopStacking keeps them above the desktop windows.
void prepareBelow(QWidget* window);
} // namespace FloatingWindow
