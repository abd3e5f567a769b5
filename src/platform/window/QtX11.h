#pragma once

#include <cstdint>
#include <vector>
#include <xcb/xcb.h>

// Small questions to the X server over the toolkit's own connection, for code that changes
// or watches our own windows (their events arrive on that connection).
namespace QtX11 {
// The toolkit's connection, or nullptr outside X11 (offscreen, Wayland).
xcb_connection_t* connection();
xcb_window_t root(xcb_connection_t* c);
xcb_atom_t atom(xcb_connection_t* c, const char* name);
// The 32-bit values of a property of `type` (atoms, windows, cardinals); empty when absent.
std::vector<uint32_t> values(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                             xcb_atom_t type);
// A window manager announces itself with _NET_SUPPORTING_WM_CHECK on the root window.
bool windowManagerRunning(xcb_connection_t* c);
// Whether the X input focus is in a window the window manager lists as a program's
// (_NET_CLIENT_LIST), or a window inside one. False for no focus, the root, or a window of
// the window manager's own. True without a connection or when it cannot be told.
bool focusOnAProgram(xcb_connection_t* c);
// Sets the colour the X server fills newly exposed parts of `window` with (0xRRGGBB),
// opaque on a window with an alpha channel. Nothing happens without a connection.
void setBackground(xcb_connection_t* c, xcb_window_t window, uint32_t rgb);
} // namespace QtX11
