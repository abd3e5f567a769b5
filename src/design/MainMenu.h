#pragma once

#include "design/MenuResponder.h"

#include <QString>
#include <functional>

class QAction;
class QMenuBar;
class QWidget;

// The main menu. Linux has no menu bar of the application's own: every top-level window
// that wants the standard commands gets its own QMenuBar from build(). Document and
// editing commands go to the window through MenuResponder; the application's commands
// (settings, update check, hide, quit) are the same for every window.
namespace MainMenu {

struct AppCommands {
    std::function<void()> openSettings;
    std::function<void()> checkForUpdates;
    // The version line of the About box ("Version 1.0.0 (42)").
    std::function<QString()> versionText;
};

// A new menu bar for `window`, owned by it, whose application items run `commands` (the
// window keeper holds the application's). The caller places it (QMainWindow::setMenuBar or
// a layout's setMenuBar).
QMenuBar* build(QWidget* window, const AppCommands& commands);

// File ▸ Close's key (Ctrl+W) alone, for a window that has no room for a menu bar.
void installCloseKey(QWidget* window);
// The item of `bar` (made by build()) that sends `command`; null when it has none. A window
// that has no use for a command disables its item.
QAction* item(QMenuBar* bar, MenuResponder::Command command);

// Offers `command` along the chain: the focused widget inside `window`, its parents, the
// window. Widgets with a slot of the command's name (copy(), paste(), …) answer too; close,
// minimize and zoom fall back to the window itself. False when nothing handled it.
bool dispatch(MenuResponder::Command command, QWidget* window);

} // namespace MainMenu
