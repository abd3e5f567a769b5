/*
 * Checks the shortcuts page: one recorder row per action with its warning, and a card about the
 * Print keys. The fixture's list of desktop keys and the grabber's refused set play the desktop
 * and other clients. Recorders and buttons change the store, and the open page follows it, both in
 * the rows and on the card. A change made in the fakes reaches the page once the store loads,
 * registers or refreshes.
 */
#include "settings/ShortcutSettings.h"
#include "SettingsFixture.h"
#include "core/settings/AppPrefs.h"
#include "settings/ShortcutRecorder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// One key with three modifier sets. The store gives them to fullscreen, area and window capture or
// to other actions, depending on the test.
const Shortcut kPrint(105, 0), kShiftPrint(105, Shortcut::shift), kAltPrint(105, Shortcut::option);

class ShortcutSettingsTest : public ::testing::Test {
protected:
    // Builds the page on the store as it is now, so a test can set desktop keys and grabs first.
    std::unique_ptr<ShortcutSettings> page() {
        return std::make_unique<ShortcutSettings>(*f.store, *f.hotKeys, f.environment);
    }
    SettingsFixture f;
};

} // namespace

TEST_F(ShortcutSettingsTest, CardFollowsTheDesktopKeysAndOurs) {
    using S = ShortcutSettings::CardState;
    const QString use = "Use Print, Shift+Print, Alt+Print Here";
    // A key counts as taken whether the desktop's settings list it or another client holds the
    // grab. The offer names just the keys still free and is gone once they are ours; the button to
    // the desktop's settings also needs a page to open.
    const struct {
        const char* name;
        QList<Shortcut> system; // in the desktop's settings
        QSet<Shortcut> held;    // grabbed by another client
        bool keyboardSettings;
        bool ours;
        S state;
        QString title;
        QStringList buttons;
    } cases[] = {
        {"desktop keeps them, ours too",
         {kPrint, kShiftPrint, kAltPrint},
         {},
         true,
         true,
         S::classicKeysTaken,
         "The desktop is using Print, Shift+Print and Alt+Print",
         {"Open Keyboard Settings"}},
        {"desktop keeps one",
         {kShiftPrint},
         {},
         true,
         false,
         S::classicKeysTaken,
         "The desktop is using Shift+Print",
         {"Open Keyboard Settings", "Use Print, Alt+Print Here"}},
        {"no settings page to open",
         {kShiftPrint},
         {},
         false,
         false,
         S::classicKeysTaken,
         "The desktop is using Shift+Print",
         {"Use Print, Alt+Print Here"}},
        {"the window manager holds two",
         {},
         {kPrint, kAltPrint},
         false,
         false,
         S::classicKeysTaken,
         "The desktop is using Print and Alt+Print",
         {"Use Shift+Print Here"}},
        {"free", {}, {}, true, false, S::free, "Print, Shift+Print and Alt+Print are free", {use}},
        {"ours",
         {},
         {},
         true,
         true,
         S::usesClassicKeys,
         "Print Fullscreen, Shift+Print Area, Alt+Print All-In-One",
         {}},
    };
    for (const auto& c : cases) {
        // The fakes are set before the store takes or loads its keys, because it meets the refused
        // grabs while doing so.
        f.system = c.system;
        f.grabber->refused = c.held;
        f.keyboardSettings = c.keyboardSettings;
        if (c.ours)
            f.store->useClassicKeys();
        else {
            // The rows share one store, so keys taken in an earlier row have to be forgotten
            // before loading.
            f.defaults->remove(AppPrefs::shortcuts.key());
            f.store->load();
        }
        auto p = page();
        EXPECT_EQ(p->cardState(), c.state) << c.name;
        EXPECT_EQ(p->cardTitle(), c.title) << c.name;
        EXPECT_EQ(p->cardButtons(), c.buttons) << c.name;
    }
}

TEST_F(ShortcutSettingsTest, AKeyAnotherClientKeepsLeavesTheRowItsKeyAndSaysSo) {
    f.grabber->refused = {kPrint};
    auto p = page();
    // Calls the handler directly, as the recorder does after a key press. The grab is refused, so
    // the old key stays in the store and in the row.
    p->recorder(AppAction::captureFullscreen)->onChange(kPrint);
    EXPECT_EQ(p->recorder(AppAction::captureFullscreen)->displayedText(), "Ctrl+Alt+Shift+3");
    EXPECT_EQ(p->warning(AppAction::captureFullscreen), ShortcutSettings::Warning::refused);
    EXPECT_EQ(p->warningText(AppAction::captureFullscreen),
              "The desktop or another app keeps Print for itself, so this action keeps "
              "Ctrl+Alt+Shift+3.");
    // A key that can be taken removes the warning left by the refused one.
    p->recorder(AppAction::captureFullscreen)->onChange(Shortcut(0, 4096));
    EXPECT_EQ(p->warning(AppAction::captureFullscreen), ShortcutSettings::Warning::none);
}

TEST_F(ShortcutSettingsTest, RowsWarnAboutReservedAndRefusedKeys) {
    f.system = {kPrint};
    f.store->useClassicKeys();
    // Refused after the keys were assigned, so the key stays with its row and registering again
    // fails. That is a conflict, while a key refused at recording is not assigned at all.
    f.grabber->refused.insert(kShiftPrint);
    f.store->registerAll();
    auto p = page();
    EXPECT_EQ(p->warning(AppAction::captureFullscreen), ShortcutSettings::Warning::systemReserved);
    EXPECT_EQ(p->warning(AppAction::captureArea), ShortcutSettings::Warning::conflict);
    EXPECT_EQ(p->warning(AppAction::captureWindow), ShortcutSettings::Warning::none);
    EXPECT_EQ(p->cardTitle(), "The desktop is using Print and Shift+Print");

    // The desktop lets go of Print: the page reads it again when the application is active.
    f.system.clear();
    // Print is free now, but Shift+Print is still held by another client, so the card names that
    // one.
    f.store->refreshSystemReserved();
    EXPECT_EQ(p->warning(AppAction::captureFullscreen), ShortcutSettings::Warning::none);
    EXPECT_EQ(p->cardTitle(), "The desktop is using Shift+Print");
    f.grabber->refused.clear();
    // The refresh also tries the refused grabs again, so the last warning clears without a new
    // assignment.
    f.store->refreshSystemReserved();
    EXPECT_EQ(p->cardState(), ShortcutSettings::CardState::usesClassicKeys);
}

TEST_F(ShortcutSettingsTest, UseClassicKeysTakesThemFromOtherRows) {
    // Print starts out on another row. A key belongs to one action at a time, so the button has to
    // empty this row.
    f.store->set(kPrint, AppAction::measure);
    auto p = page();
    p->useClassicButton()->click();
    EXPECT_EQ(p->recorder(AppAction::captureFullscreen)->shortcut(), kPrint);
    EXPECT_EQ(p->recorder(AppAction::measure)->shortcut(), std::nullopt);
    EXPECT_EQ(p->cardState(), ShortcutSettings::CardState::usesClassicKeys);
}

TEST_F(ShortcutSettingsTest, RecordedKeysGoToTheStoreAndRestoreDefaultsForgetsThem) {
    auto p = page();
    ShortcutRecorder* field = p->recorder(AppAction::toggleDesktopIcons);
    EXPECT_EQ(field->displayedText(), "Record Shortcut");
    field->onChange(Shortcut(21, 2816)); // captureArea's key moves here
    EXPECT_EQ(f.store->shortcut(AppAction::toggleDesktopIcons), Shortcut(21, 2816));
    EXPECT_EQ(p->recorder(AppAction::captureArea)->shortcut(), std::nullopt);
    EXPECT_TRUE(f.defaults->contains(AppPrefs::shortcuts.key()));

    p->restoreButton()->click();
    // Restoring removes the stored entry instead of writing the factory keys into it.
    EXPECT_FALSE(f.defaults->contains(AppPrefs::shortcuts.key()));
    EXPECT_EQ(f.store->shortcuts(), ShortcutStore::factoryAssignment());
    EXPECT_EQ(p->recorder(AppAction::captureArea)->displayedText(), "Ctrl+Alt+Shift+4");
    EXPECT_EQ(p->recorder(AppAction::toggleDesktopIcons)->displayedText(), "Record Shortcut");
}

// The page in a scrolling column as the settings window shows it: whatever the card says,
// and whichever of its buttons shows, the rows below it stay where they are and the column
// does not scroll.
TEST_F(ShortcutSettingsTest, RowsStayPutWhenTheCardChanges) {
    QScrollArea scroll;
    scroll.setWidgetResizable(true);
    ShortcutSettings* p = new ShortcutSettings(*f.store, *f.hotKeys, f.environment);
    scroll.setWidget(p);
    scroll.resize(640, 560);
    scroll.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scroll));
    QApplication::processEvents(); // the layout settles at the page's width
    QWidget* field = p->recorder(AppAction::captureFullscreen);
    // Measured within the page, so scrolling does not affect it; the scroll position is checked
    // separately.
    const auto top = [&] { return field->mapTo(p, QPoint(0, 0)).y(); };
    // Measures the row around the button, because the button itself gets hidden.
    const auto buttonsTop = [&] {
        return p->useClassicButton()->parentWidget()->mapTo(p, QPoint()).y();
    };
    const int before = top();
    const int buttonsBefore = buttonsTop();

    // Recording Print into the fullscreen row: the card's new offer does not move the rows.
    p->recorder(AppAction::captureFullscreen)->onChange(kPrint);
    // The new layout is applied by the event loop, so the position is read after it has run.
    QApplication::processEvents();
    EXPECT_EQ(top(), before);

    // The offer, clicked with the keyboard focus on it, goes away: no scrolling either.
    p->useClassicButton()->setFocus();
    QTest::mouseClick(p->useClassicButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(p->cardState(), ShortcutSettings::CardState::usesClassicKeys);
    EXPECT_TRUE(p->useClassicButton()->isHidden());
    EXPECT_EQ(top(), before);
    EXPECT_EQ(buttonsTop(), buttonsBefore);
    EXPECT_EQ(scroll.verticalScrollBar()->value(), 0);

    // The desktop takes the keys back: the longest texts, still the same place.
    f.system = {kPrint, kShiftPrint, kAltPrint};
    f.store->refreshSystemReserved();
    QApplication::processEvents();
    EXPECT_EQ(p->cardState(), ShortcutSettings::CardState::classicKeysTaken);
    EXPECT_EQ(top(), before);
}
