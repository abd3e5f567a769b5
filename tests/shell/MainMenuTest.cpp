// The menu bar every window gets: its menus and keys, commands travelling from the focused
// widget to the window, and the application commands shared by all windows.
#include "design/MainMenu.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {
using Command = MenuResponder::Command;

// A window that takes three commands and declines the rest, keeping what reached it in order of
// arrival.
class EditorWindow : public QWidget, public MenuResponder {
public:
    bool respond(Command command) override {
        // Undo is accepted on purpose: if the text field did not take it first, it would show up
        // in handled. False means the command was not taken, which the Delete check relies on.
        if (command != Command::save && command != Command::saveAs && command != Command::undo)
            return false;
        handled << command;
        return true;
    }
    QList<Command> handled;
};

// Writes each entry as one string, such as "Save Ctrl+S", or plain "Delete" without a key, so a
// whole menu is compared at once, order and separators included.
QStringList titles(const QMenu* menu) {
    QStringList out;
    for (const QAction* action : menu->actions())
        out << (action->isSeparator()
                    ? "—"
                    : action->text() + (action->shortcut().isEmpty()
                                            ? QString()
                                            : " " + action->shortcut().toString()));
    return out;
}

// Looks one level deep and returns the first exact match, so the title needs its real ellipsis
// character. Callers use the result unchecked; a title that is not found gives null and crashes
// the test.
QAction* find(QMenuBar* bar, const QString& title) {
    for (QAction* top : bar->actions())
        for (QAction* action : top->menu()->actions())
            if (action->text() == title)
                return action;
    return nullptr;
}

TEST(MainMenu, MenusItemsAndKeys) {
    QWidget window;
    QMenuBar* bar = MainMenu::build(&window, {});
    const QList<QAction*> top = bar->actions();
    // An assertion, because the lines below index into the list.
    ASSERT_EQ(top.size(), 4);
    EXPECT_EQ(top[1]->text(), "File");
    EXPECT_EQ(top[2]->text(), "Edit");
    EXPECT_EQ(top[3]->text(), "Window");
    EXPECT_EQ(titles(top[0]->menu()),
              QStringList({"About Vistrel", "—", "Settings… Ctrl+,", "Check for Updates…", "—",
                           "Hide Vistrel Ctrl+H", "Quit Vistrel Ctrl+Q"}));
    EXPECT_EQ(titles(top[1]->menu()),
              QStringList({"Save Ctrl+S", "Save As… Ctrl+Shift+S", "—", "Close Ctrl+W"}));
    EXPECT_EQ(titles(top[2]->menu()),
              QStringList({"Undo Ctrl+Z", "Redo Ctrl+Shift+Z", "—", "Cut Ctrl+X", "Copy Ctrl+C",
                           "Paste Ctrl+V", "Delete", "Select All Ctrl+A"}));
    // Only the fixed entries are compared, since the rest of this menu depends on which windows
    // are open.
    EXPECT_EQ(titles(top[3]->menu()).mid(0, 2), QStringList({"Minimize Ctrl+M", "Zoom"}));
}

TEST(MainMenu, CommandsGoToTheFocusedWidgetThenTheWindow) {
    EditorWindow window;
    auto* layout = new QVBoxLayout(&window);
    layout->setMenuBar(MainMenu::build(&window, {}));
    auto* field = new QLineEdit("some text", &window);
    layout->addWidget(field);
    window.show();
    window.activateWindow();
    field->setFocus();
    // Without an active window the application has no focus widget, and the commands below would
    // not start from the field.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QMenuBar* bar = window.findChild<QMenuBar*>();
    // QLineEdit has no save of its own, so this command and the next pass on to the window.
    find(bar, "Save")->trigger();
    find(bar, "Save As…")->trigger();
    EXPECT_EQ(window.handled, QList<Command>({Command::save, Command::saveAs}));

    // The line edit answers Select All itself; the window never sees it.
    field->deselect();
    find(bar, "Select All")->trigger();
    EXPECT_EQ(field->selectedText(), "some text");
    // Undo: the field has a slot of that name, so it answers before the window.
    field->setText("changed");
    find(bar, "Undo")->trigger();
    // Still the two from Save and Save As: Undo did not get as far as the window.
    EXPECT_EQ(window.handled.size(), 2);

    // Nothing answers Delete here.
    EXPECT_FALSE(MainMenu::dispatch(Command::deleteSelection, &window));

    // The window lives on the stack and is only hidden by closing, so it can still be asked
    // whether it is visible.
    find(bar, "Close")->trigger();
    EXPECT_FALSE(window.isVisible());
}

TEST(MainMenu, ApplicationCommandsAreSharedByEveryWindow) {
    // Both windows get the same callbacks, so the counters add up across menu bars: Settings once
    // from each gives 2, the update check once gives 1.
    int settings = 0, updates = 0;
    const MainMenu::AppCommands commands{[&] { ++settings; }, [&] { ++updates; }};
    QWidget first, second;
    find(MainMenu::build(&first, commands), "Settings…")->trigger();
    find(MainMenu::build(&second, commands), "Settings…")->trigger();
    find(MainMenu::build(&second, commands), "Check for Updates…")->trigger();
    EXPECT_EQ(settings, 2);
    EXPECT_EQ(updates, 1);
}

TEST(MainMenu, WindowMenuListsTheOpenWindows) {
    QWidget editor, library;
    editor.setWindowTitle("shot.png");
    library.setWindowTitle("Library");
    QMenuBar* bar = MainMenu::build(&editor, {});
    editor.show();
    library.show();
    QMenu* windowMenu = bar->actions()[3]->menu();
    // The window list is filled in when the menu is about to show. Emitting the signal by hand
    // does that without a popup, and both windows must be shown before it.
    Q_EMIT windowMenu->aboutToShow();
    const QStringList entries = titles(windowMenu);
    EXPECT_TRUE(entries.contains("shot.png"));
    EXPECT_TRUE(entries.contains("Library"));
}

} // namespace
