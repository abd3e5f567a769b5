#pragma once

class QWidget;

// Counts the application windows that are open. Every window's controller calls
// windowOpened() when it shows its window and windowClosed() as the last step of closing.
// Elsewhere the count switches the application between a menu-bar accessory and a regular
// application; Linux has no dock and no such policy, so here the count is kept and an
// opened window is raised and given the focus. GUI thread only.
namespace AppActivation {

// Counts the window in and brings it to the front with the keyboard focus.
void windowOpened(QWidget* window = nullptr);
// Counts a window out; the count never goes below 0.
void windowClosed();
// Windows opened and not yet closed.
int count();

} // namespace AppActivation
