/*
 * Triggers menu items by their shortcuts while the menu is open. The filter sits on the root menu
 * and, renewed at each show, on its submenus, because keys go to whichever popup is open. Wherever
 * a press arrives, itemFor() searches the whole tree from root_; a key that matches nothing goes
 * on to Qt's own menu handling.
 */
#include "design/MenuKeys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>

namespace {
QAction* itemFor(const QMenu& menu, const QKeySequence& pressed) {
    for (QAction* item : menu.actions()) {
        // A disabled or hidden submenu entry shuts out everything below it.
        if (!item->isEnabled() || !item->isVisible())
            continue;
        if (QMenu* submenu = item->menu()) {
            if (QAction* found = itemFor(*submenu, pressed))
                return found;
        } else if (item->shortcuts().contains(pressed)) {
            return item;
        }
    }
    return nullptr;
}
} // namespace

// As a child of the menu the filter dies with it, so root_ cannot dangle.
MenuKeys::MenuKeys(QMenu& menu)
    : QObject(&menu)
    , root_(menu) {}

void MenuKeys::install(QMenu& menu) {
    menu.installEventFilter(new MenuKeys(menu));
}

// The menu may be rebuilt each time it opens: its submenus are found again on every show.
void MenuKeys::watchSubmenus(QMenu& menu) {
    for (QAction* item : menu.actions()) {
        if (QMenu* submenu = item->menu()) {
            submenu->installEventFilter(this); // a second install does not call twice
            watchSubmenus(*submenu);
        }
    }
}

bool MenuKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched == &root_) {
        watchSubmenus(root_);
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (QAction* item = itemFor(root_, QKeySequence(key->keyCombination()))) {
            // The open submenus, then the menu itself.
            for (QWidget* popup = QApplication::activePopupWidget(); popup;) {
                popup->close();
                QWidget* next = QApplication::activePopupWidget();
                // If the same popup is still active after close(), the loop ends instead of
                // spinning.
                popup = next == popup ? nullptr : next;
            }
            root_.close();
            // Triggered only after the menus are closed, so a dialog the action opens does not
            // compete with an open popup for input.
            item->trigger();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
