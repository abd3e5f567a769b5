#pragma once

#include <QObject>

class QMenu;

// Qt fires the shortcut of a menu item only when the menu belongs to the active window, so
// a menu of no window (the tray menu) shows "Ctrl+Q" beside an item and ignores Ctrl+Q
// while it is open. MenuKeys, installed on such a menu, triggers the enabled item whose
// shortcut is pressed while the menu or one of its submenus is open, closing the menus
// first as a click does.
class MenuKeys : public QObject {
public:
    // Watches `menu` and the submenus it has whenever it opens; owned by the menu.
    static void install(QMenu& menu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit MenuKeys(QMenu& menu);
    void watchSubmenus(QMenu& menu);

    QMenu& root_;
};
