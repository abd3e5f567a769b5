/*
 * Builds a menu bar for each window and carries its commands to whatever can perform them. Window
 * commands come from addCommand(), which tags the item with kCommand and sends it through
 * dispatch(); application commands come from addAppCommand() and run a stored function. dispatch()
 * climbs from the focused widget to the window, asking at each step a MenuResponder first and a
 * slot of the command's name second, and ends in windowFallback(). item() finds a tagged item
 * again by its property.
 */
#include "design/MainMenu.h"

#include "core/TestLog.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace MainMenu {

namespace {
using Command = MenuResponder::Command;

// The property that names the command an item sends.
const char* const kCommand = "vistrelMenuCommand";

// The slot a standard Qt editor offers for a command, if any.
const char* slotName(Command command) {
    // These commands reach standard editors such as QLineEdit without a responder. The others,
    // deleteSelection among them, need a MenuResponder or the window fallback.
    switch (command) {
    case Command::undo:
        return "undo";
    case Command::redo:
        return "redo";
    case Command::cut:
        return "cut";
    case Command::copy:
        return "copy";
    case Command::paste:
        return "paste";
    case Command::selectAll:
        return "selectAll";
    default:
        return nullptr;
    }
}

bool hasSlot(QObject* object, const char* name) {
    const QMetaObject* meta = object->metaObject();
    // The lookup covers inherited methods and wants a full signature, so "copy" is sought as
    // "copy()". Checking first spares invokeMethod() a warning for each widget that lacks the
    // slot.
    return meta->indexOfMethod(QMetaObject::normalizedSignature(QByteArray(name) + "()")) >= 0;
}

bool windowFallback(Command command, QWidget* window) {
    switch (command) {
    case Command::close:
        window->close();
        return true;
    case Command::minimize:
        window->showMinimized();
        return true;
    case Command::zoom:
        // Zoom is a toggle: a maximized window goes back to its normal size.
        window->isMaximized() ? window->showNormal() : window->showMaximized();
        return true;
    default:
        return false;
    }
}

QAction* addCommand(QMenu* menu, const QString& title, Command command, QWidget* window,
                    const QKeySequence& key = {}) {
    QAction* action = menu->addAction(title);
    action->setShortcut(key);
    action->setProperty(kCommand, int(command));
    // The guarded pointer turns a trigger after the window's destruction into a no-op.
    QPointer<QWidget> target(window);
    QObject::connect(action, &QAction::triggered, action, [target, command] {
        if (target)
            dispatch(command, target);
    });
    return action;
}

QAction* addAppCommand(QMenu* menu, const QString& title, std::function<void()> run,
                       const QKeySequence& key = {}) {
    QAction* action = menu->addAction(title);
    action->setShortcut(key);
    QObject::connect(action, &QAction::triggered, action, [run = std::move(run)] {
        // An empty function is allowed: the item is still shown and does nothing.
        if (run)
            run();
    });
    return action;
}

// Visible top-level windows, as the Window menu lists them.
QList<QWidget*> openWindows() {
    QList<QWidget*> windows;
    // Windows without a title are left out along with popups and tool tips, so they are neither
    // listed in the Window menu nor hidden by Hide Vistrel.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowType() != Qt::Popup &&
            widget->windowType() != Qt::ToolTip && !widget->windowTitle().isEmpty())
            windows << widget;
    return windows;
}

void fillWindowMenu(QMenu* menu, QWidget* window) {
    // Clearing deletes the items the menu owns, Minimize and Zoom included. A pointer to one, or a
    // disabled state set on it, does not outlive the next opening.
    menu->clear();
    addCommand(menu, "Minimize", Command::minimize, window, QKeySequence(Qt::CTRL | Qt::Key_M));
    addCommand(menu, "Zoom", Command::zoom, window);
    const QList<QWidget*> windows = openWindows();
    if (windows.isEmpty())
        return;
    menu->addSeparator();
    for (QWidget* open : windows) {
        QAction* entry = menu->addAction(open->windowTitle());
        entry->setCheckable(true);
        entry->setChecked(open->isActiveWindow());
        QPointer<QWidget> target(open);
        QObject::connect(entry, &QAction::triggered, entry, [target] {
            if (!target)
                return;
            // Raising alone would not bring back a minimized window, so it is restored first.
            target->showNormal();
            target->raise();
            target->activateWindow();
        });
    }
}
} // namespace

bool dispatch(Command command, QWidget* window) {
    if (!window)
        return false;
    QWidget* focus = QApplication::focusWidget();
    // The focus may be in another window of the application; the search then starts at `window`
    // itself.
    QWidget* start = focus && window->isAncestorOf(focus) ? focus : window;
    for (QWidget* widget = start; widget; widget = widget->parentWidget()) {
        // A responder that returns false does not end the search: the same widget's slot is tried
        // next, then its parent. The cast is dynamic because MenuResponder is not a QWidget.
        if (auto* responder = dynamic_cast<MenuResponder*>(widget);
            responder && responder->respond(command))
            return true;
        // A matching slot ends the search with whatever invokeMethod() returns; parents are not
        // asked after it.
        if (const char* slot = slotName(command); slot && hasSlot(widget, slot))
            return QMetaObject::invokeMethod(widget, slot);
        // A window can have a parent widget of its own, as a dialog does; stopping here keeps the
        // command from reaching it.
        if (widget == window)
            break;
    }
    // The fallback comes last so that a responder can take over close, for instance to ask about
    // unsaved work, by returning true.
    return windowFallback(command, window);
}

void installCloseKey(QWidget* window) {
    auto* close = new QAction(window);
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    QObject::connect(close, &QAction::triggered, window,
                     [window] { dispatch(Command::close, window); });
    // A shortcut works only once its action is added to a widget; being the window's child is not
    // enough.
    window->addAction(close);
}

QMenuBar* build(QWidget* window, const AppCommands& commands) {
    auto* bar = new QMenuBar(window);

    QMenu* app = bar->addMenu("Vistrel");
    // The function is copied into the handler because `commands` need not outlive build(). The
    // version is asked for at each click.
    app->addAction("About Vistrel", window, [window, versionText = commands.versionText] {
        const QString version = versionText ? versionText() : QString();
        QMessageBox::about(window, "About Vistrel", "Vistrel\n" + version);
    });
    app->addSeparator();
    addAppCommand(app, "Settings…", commands.openSettings, QKeySequence(Qt::CTRL | Qt::Key_Comma));
    addAppCommand(app, "Check for Updates…", commands.checkForUpdates);
    app->addSeparator();
    addAppCommand(
        app, "Hide Vistrel",
        [] {
            // openWindows() returns a list of its own, so hiding windows does not disturb the
            // loop.
            for (QWidget* open : openWindows())
                open->hide();
        },
        QKeySequence(Qt::CTRL | Qt::Key_H));
    addAppCommand(
        app, "Quit Vistrel", [] { QCoreApplication::quit(); }, QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* file = bar->addMenu("File");
    addCommand(file, "Save", Command::save, window, QKeySequence(Qt::CTRL | Qt::Key_S));
    addCommand(file, "Save As…", Command::saveAs, window,
               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    file->addSeparator();
    addCommand(file, "Close", Command::close, window, QKeySequence(Qt::CTRL | Qt::Key_W));

    QMenu* edit = bar->addMenu("Edit");
    addCommand(edit, "Undo", Command::undo, window, QKeySequence(Qt::CTRL | Qt::Key_Z));
    addCommand(edit, "Redo", Command::redo, window, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    edit->addSeparator();
    addCommand(edit, "Cut", Command::cut, window, QKeySequence(Qt::CTRL | Qt::Key_X));
    addCommand(edit, "Copy", Command::copy, window, QKeySequence(Qt::CTRL | Qt::Key_C));
    addCommand(edit, "Paste", Command::paste, window, QKeySequence(Qt::CTRL | Qt::Key_V));
    // No key is set here, so pressing Delete goes to the focused widget as usual.
    addCommand(edit, "Delete", Command::deleteSelection, window);
    addCommand(edit, "Select All", Command::selectAll, window, QKeySequence(Qt::CTRL | Qt::Key_A));

    QMenu* windowMenu = bar->addMenu("Window");
    // The first fill makes Ctrl+M work, and lets item() find Minimize and Zoom, before the menu
    // has ever been opened.
    fillWindowMenu(windowMenu, window);
    // The open windows change; the list is made when the menu opens.
    QObject::connect(windowMenu, &QMenu::aboutToShow, windowMenu,
                     [windowMenu, window] { fillWindowMenu(windowMenu, window); });
    return bar;
}

QAction* item(QMenuBar* bar, Command command) {
    // The search is recursive, since the actions belong to the menus and those to the bar.
    for (QAction* action : bar->findChildren<QAction*>()) {
        const QVariant sent = action->property(kCommand);
        // The validity test matters: an untagged item's property converts to 0, which is
        // Command::save, so without it a search for Save would stop at an application item.
        if (sent.isValid() && sent.toInt() == int(command))
            return action;
    }
    return nullptr;
}

} // namespace MainMenu
