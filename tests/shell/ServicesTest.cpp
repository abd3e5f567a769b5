// The services the shell builds once: the hot keys and their table over the defaults the
// services are handed, shown by the Library the navigator opens, and the keyboard layout
// handed on to the recording session.
#include "shell/Services.h"
#include "core/AppAction.h"
#include "design/Navigator.h"
#include "history/HistoryStore.h"
#include "hotkeys/FakeHotKeyGrabber.h"
#include "hotkeys/HotKeyCenter.h"
#include "hotkeys/ShortcutStore.h"
#include "library/HistoryWindowController.h"
#include "library/LibraryEmptyState.h"
#include "library/LibraryView.h"
#include "support/TestDefaults.h"

#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr quint32 kF6 = 97, kF7 = 98;

// A table over `defaults` that grabs no real key, as the settings page changes it.
void assign(Defaults& defaults, const Shortcut& shortcut, AppAction action) {
    HotKeyCenter center(std::make_unique<FakeHotKeyGrabber>());
    ShortcutStore editor(defaults, center, nullptr, [] { return QList<Shortcut>(); });
    editor.set(shortcut, action);
}

TEST(Services, TheShortcutTableIsReadFromTheServicesDefaultsAndShownByTheLibrary) {
    const std::unique_ptr<Defaults> defaults = registeredDefaults();
    QTemporaryDir folder;
    HistoryStore history(folder.path() + "/History", *defaults);
    const Shortcut f6(kF6, Shortcut::command | Shortcut::option);
    assign(*defaults, f6, AppAction::allInOne);

    Services services(*defaults, history);
    ShortcutStore& shortcuts = services.shortcuts();
    EXPECT_EQ(shortcuts.shortcut(AppAction::allInOne), f6);
    EXPECT_EQ(shortcuts.layout(), services.keyboardLayout());

    ASSERT_EQ(HistoryWindowController::current(services.windows()), nullptr);
    services.navigator().openLibrary();
    ASSERT_NE(HistoryWindowController::current(services.windows()), nullptr);
    const QLabel* hint =
        HistoryWindowController::current(services.windows())->view().emptyState().textLabel();
    EXPECT_TRUE(hint->text().contains("Press Ctrl+Alt+F6 to take one."))
        << hint->text().toStdString();

    // A changed table shows at once in the open window.
    assign(*defaults, Shortcut(kF7, Shortcut::command | Shortcut::shift), AppAction::allInOne);
    shortcuts.load();
    EXPECT_TRUE(hint->text().contains("Press Ctrl+Shift+F7 to take one."))
        << hint->text().toStdString();
    HistoryWindowController::current(services.windows())->window().close();
}

TEST(Services, TheRecordingSessionNamesKeysInTheServicesLayout) {
    const std::unique_ptr<Defaults> defaults = registeredDefaults();
    QTemporaryDir folder;
    HistoryStore history(folder.path() + "/History", *defaults);
    Services services(*defaults, history);
    const RecordingController::Environment& env = services.recording().environment();
    ASSERT_TRUE(env.keyboardLayout);
    EXPECT_EQ(env.keyboardLayout(), services.keyboardLayout());
}

} // namespace
