#pragma once

#include <Qt>

// Window flags that only mean something to the X11 window system.
namespace WindowHints {

// A window the window manager leaves alone (override-redirect): never framed, moved, stacked
// below others or given the focus by it. For overlays and panels that must sit exactly where
// they are put.
constexpr Qt::WindowType bypassWindowManager = Qt::X11BypassWindowManagerHint;

} // namespace WindowHints
