// The status menu as it is rebuilt before every opening: rows, titles, conditional rows,
// the hot key shown beside each action, and the deferred dispatch of its action rows.
#include "core/Defaults.h"
#include "design/MenuKeys.h"
#include "hotkeys/FakeHotKeyGrabber.h"
#include "hotkeys/HotKeyCenter.h"
#include "hotkeys/ShortcutStore.h"
#include "library/HistoryWindowController.h"
#include "platform/hotkeys/KeyboardLayout.h"
#include "shell/ActionDispatcher.h"
#include "shell/Services.h"
#include "shell/StatusMenuBuilder.h"
#include "support/TestServices.h"

#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Visible rows as text: "—" for a separator, "[Title]" for a section header, a row's title
// otherwise.
QStringList rows(const QMenu& menu) {
    QStringList out;
    for (const QAction* action : menu.actions()) {
        // QMenu stores a section header as a separator that has text, so one check catches both
        // kinds and the text tells them apart.
        if (action->isSeparator())
            out << (action->text().isEmpty() ? "—" : "[" + action->text() + "]");
        else
            out << action->text();
    }
    return out;
}

// Finds the first top-level row whose title matches exactly, including the "…" that ends some
// titles, and gives null when there is none. Rows of a submenu are not searched. Callers that
// dereference the result at once rely on the title being there.
QAction* row(const QMenu& menu, const QString& title) {
    for (QAction* action : menu.actions())
        if (action->text() == title)
            return action;
    return nullptr;
}

// Each test gets a new fixture, so settings, shortcuts and rows do not carry over. Tests change
// the state or the targets first and then call build(), because the rows are made from the values
// held at that moment.
class StatusMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        layout = KeyboardLayout::fromNames("us");
        center = std::make_unique<HotKeyCenter>(std::make_unique<FakeHotKeyGrabber>());
        // The store is built from the defaults, the center and the layout, so all three must exist
        // first. As they are declared above it, they are also destroyed after it. The last
        // argument supplies an empty list of shortcuts.
        store = std::make_unique<ShortcutStore>(*defaults, *center, layout.get(),
                                                [] { return QList<Shortcut>(); });
        // The store is asked on each call, so a shortcut changed with store->set() shows at the
        // next build() without touching the state.
        state.shortcutFor = [this](AppAction a) { return store->shortcut(a); };
        state.keyboardLayout = layout.get();
    }

    void build() { StatusMenuBuilder::build(menu, state, targets); }

    std::unique_ptr<Defaults> defaults = Defaults::inMemory();
    std::unique_ptr<KeyboardLayout> layout;
    std::unique_ptr<HotKeyCenter> center;
    std::unique_ptr<ShortcutStore> store;
    StatusMenuBuilder::State state;
    StatusMenuBuilder::Targets targets;
    QMenu menu;
};

TEST_F(StatusMenuTest, DefaultRowsInOrderWithQuitLast) {
    build();
    // Apart from the two members set in SetUp, the state keeps its initial values here. The list
    // is therefore the menu without its conditional rows and with a five-second timer.
    EXPECT_EQ(rows(menu), QStringList({"[Capture]",
                                       "All-In-One",
                                       "Capture Area",
                                       "Capture Previous Area",
                                       "Capture Fullscreen",
                                       "Capture Window",
                                       "Scrolling Capture",
                                       "Self-Timer (5s)",
                                       "—",
                                       "[Record]",
                                       "Screen",
                                       "GIF",
                                       "—",
                                       "[Text]",
                                       "Copy Text",
                                       "—",
                                       "Tools",
                                       "—",
                                       "Open Image in Annotate…",
                                       "Pin Last Capture",
                                       "Pin Image from Clipboard",
                                       "Hide Desktop Icons",
                                       "—",
                                       "Library…",
                                       "Open Video in Studio…",
                                       "Record a Capture Device…",
                                       "Settings…",
                                       "Check for Updates…",
                                       "—",
                                       "Quit Vistrel"}));
    QAction* tools = row(menu, "Tools");
    // This has to be an ASSERT, because the next check dereferences the submenu.
    ASSERT_TRUE(tools && tools->menu());
    EXPECT_EQ(rows(*tools->menu()),
              QStringList({"Pick Color", "Measure (Pixel Ruler)", "Interval Capture…"}));
    EXPECT_EQ(menu.actions().last()->shortcut(), QKeySequence("Ctrl+Q"));
    EXPECT_EQ(row(menu, "Settings…")->shortcut(), QKeySequence("Ctrl+,"));
    // Action rows carry their raw value; the other rows carry nothing.
    EXPECT_EQ(row(menu, "Library…")->data().toString(), "openHistory");
    EXPECT_EQ(row(menu, "Self-Timer (5s)")->data().toString(), "selfTimer");
    // A row without data does not name an action: this one calls its own target, pinLast, instead
    // of going through menuAction.
    EXPECT_FALSE(row(menu, "Pin Last Capture")->data().isValid());
}

TEST_F(StatusMenuTest, SelfTimerTitleFollowsTheSettingAndIsAtLeastOneSecond) {
    // The title shows the setting, but at least 1: 10 gives "10s", while 0 and -3 both give "1s".
    const struct {
        qint64 seconds;
        const char* title;
    } cases[] = {{5, "Self-Timer (5s)"},
                 {10, "Self-Timer (10s)"},
                 {1, "Self-Timer (1s)"},
                 {0, "Self-Timer (1s)"},
                 {-3, "Self-Timer (1s)"}};
    for (const auto& c : cases) {
        state.selfTimerSeconds = c.seconds;
        build();
        EXPECT_TRUE(row(menu, c.title)) << c.seconds;
    }
}

TEST_F(StatusMenuTest, ConditionalRowsAppearOnlyInTheirState) {
    state.translationAvailable = true;
    state.anyPinLocked = true;
    // This flag swaps a title where the others add a row: "Hide Desktop Icons" becomes "Show
    // Desktop Icons".
    state.desktopIconsHidden = true;
    state.canRestoreCard = true;
    state.screenAccessGranted = false;
    build();
    const QStringList all = rows(menu);
    // These position checks also prove presence. indexOf gives -1 for a missing row, and the right
    // side is never below 0, so an absent row cannot pass as being in place.
    EXPECT_EQ(all.indexOf("Capture & Translate"), all.indexOf("Copy Text") + 1);
    EXPECT_EQ(all.indexOf("Unlock Pinned Screenshots"),
              all.indexOf("Pin Image from Clipboard") + 1);
    EXPECT_EQ(all.indexOf("Show Desktop Icons"), all.indexOf("Unlock Pinned Screenshots") + 1);
    EXPECT_EQ(all.indexOf("Restore Recently Closed") - 1, all.indexOf("Show Desktop Icons"));
    EXPECT_FALSE(all.contains("Hide Desktop Icons"));
    // The access row stands just above the final separator; Quit stays last.
    EXPECT_EQ(all.mid(all.size() - 3),
              QStringList({"Grant Screen Recording Access…", "—", "Quit Vistrel"}));
    EXPECT_EQ(row(menu, "Restore Recently Closed")->data().toString(), "restoreOverlay");

    // The reset also drops the shortcut lookup and the layout given in SetUp, so this build has to
    // work without either of them.
    state = {};
    build();
    for (const char* absent : {"Capture & Translate", "Unlock Pinned Screenshots",
                               "Restore Recently Closed", "Grant Screen Recording Access…"})
        EXPECT_FALSE(row(menu, absent)) << absent;
}

TEST_F(StatusMenuTest, KeyBesideAnActionFollowsTheCurrentHotKey) {
    build();
    EXPECT_EQ(row(menu, "Capture Area")->shortcut().toString(), "Ctrl+Alt+Shift+4");
    EXPECT_TRUE(row(menu, "Self-Timer (5s)")->shortcut().isEmpty());
    // Qt can leave shortcuts out of context menus, so having a shortcut is not enough: the row
    // must also ask for it to be shown.
    EXPECT_TRUE(row(menu, "Capture Area")->isShortcutVisibleInContextMenu());

    // Key code 0 with command and shift is shown as Ctrl+Shift+A on the "us" layout. The row must
    // be looked up again after each build, since build() fills the menu anew.
    store->set(Shortcut(0, Shortcut::command | Shortcut::shift), AppAction::captureArea);
    build();
    EXPECT_EQ(row(menu, "Capture Area")->shortcut().toString(), "Ctrl+Shift+A");

    // Storing no shortcut leaves the action without a key; it does not bring back
    // Ctrl+Alt+Shift+4.
    store->set(std::nullopt, AppAction::captureArea);
    build();
    EXPECT_TRUE(row(menu, "Capture Area")->shortcut().isEmpty());
}

TEST_F(StatusMenuTest, RowsReachTheirTargetsAndActionRowsRunAfterTheMenuCloses) {
    QStringList called;
    targets.pinLast = [&] { called << "pinLast"; };
    targets.checkForUpdates = [&] { called << "checkForUpdates"; };
    TestServices app;
    ActionDispatcher dispatcher(app.services, {[] { return true; }, [] {}});
    targets.menuAction = [&](const QVariant& raw) { dispatcher.menuAction(raw); };
    build();

    row(menu, "Pin Last Capture")->trigger();
    row(menu, "Check for Updates…")->trigger();
    // Rows with their own target run inside trigger(), so their calls are already recorded here
    // without the event loop having run.
    EXPECT_EQ(called, QStringList({"pinLast", "checkForUpdates"}));

    QElapsedTimer clock;
    clock.start();
    row(menu, "Library…")->trigger();
    // No event has been processed since trigger(), so a window at this point would mean that the
    // action ran at once. It may appear only during the wait below.
    EXPECT_EQ(HistoryWindowController::current(app.services.windows()), nullptr)
        << "performed before the menu closed";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return HistoryWindowController::current(app.services.windows()) != nullptr; }, 2000));
    // The clock was started before the trigger, so it covers the whole delay. The 5 ms of slack
    // allow for a timer that fires slightly early.
    EXPECT_GE(clock.elapsed(), ActionDispatcher::menuActionDelayMs - 5);
    HistoryWindowController::current(app.services.windows())->window().close();
}

// The tray menu belongs to no window, so Qt alone would not fire the keys it shows.
TEST_F(StatusMenuTest, TheKeysShownWorkWhileTheMenuIsOpen) {
    QStringList called;
    targets.openSettings = [&] { called << "openSettings"; };
    targets.quit = [&] { called << "quit"; };
    targets.menuAction = [&](const QVariant& raw) { called << raw.toString(); };
    // Installed once, before the first build, so the key handling must survive every later rebuild
    // of the same menu.
    MenuKeys::install(menu);
    // The third key belongs to a row of a submenu that is not open, yet it is sent to the
    // top-level menu, so the search for a key must reach into submenus.
    const struct {
        QKeyCombination key;
        QString called;
    } cases[] = {
        {Qt::CTRL | Qt::Key_Comma, "openSettings"},
        {Qt::CTRL | Qt::Key_Q, "quit"},
        {Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_C, "pickColor"}, // in the Tools submenu
    };
    for (const auto& c : cases) {
        build();
        called.clear();
        // popup() returns at once, where exec() would block until the menu closed and the test
        // could not send its key.
        menu.popup(QPoint(40, 40));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
        QTest::keyClick(&menu, c.key.key(), c.key.keyboardModifiers());
        // Comparing the whole list shows that the key ran its row exactly once and no other row.
        EXPECT_EQ(called, QStringList({c.called}));
        EXPECT_FALSE(menu.isVisible()) << c.called.toStdString();
    }
    // A key that no row shows leaves the menu open.
    build();
    menu.popup(QPoint(40, 40));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    QTest::keyClick(&menu, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(menu.isVisible());
    menu.close();
}

// The result tells whether the data named an action. An invalid value, a number, the hyphenated
// spelling used in URLs and a wrong capital are all refused; only the exact raw value is accepted.
TEST(StatusMenuAction, DataThatNamesNoActionDoesNothing) {
    TestServices app;
    ActionDispatcher dispatcher(app.services, {[] { return true; }, [] {}});
    EXPECT_FALSE(dispatcher.menuAction(QVariant()));
    EXPECT_FALSE(dispatcher.menuAction(QVariant(3)));
    EXPECT_FALSE(dispatcher.menuAction(QVariant("capture-area")));
    EXPECT_FALSE(dispatcher.menuAction(QVariant("CaptureArea")));
    EXPECT_TRUE(dispatcher.menuAction(QVariant("captureArea")));
}

} // namespace
