#include "settings/ShortcutSettings.h"
#include "SettingsFixture.h"
#include "core/settings/AppPrefs.h"
#include "settings/ShortcutRecorder.h"

#include <QAbstractButton>
#include <QApplication>
#include <gtest/gtest.h>

namespace {

const Shortcut kPrint(105, 0), kShiftPrint(105, Shortcut::shift), kAltPrint(105, Shortcut::option);

class ShortcutSettingsTest : public ::testing::Test {
protected:
    std::unique_ptr<ShortcutSettings> page() {
        return std::make_unique<ShortcutSettings>(*f.store, *f.hotKeys, f.environment);
    }
    SettingsFixture f;
};

} // namespace

TEST_F(ShortcutSettingsTest, CardFollowsTheDesktopKeysAndOurs) {
    using S = ShortcutSettings::CardState;
    const QString use = "Use Print, Shift+Print, Alt+Print Here";
    const struct {
        const char* name;
        QList<Shortcut> system;
        bool keyboardSettings;
        bool ours;
        S state;
        QStringList buttons;
    } cases[] = {
        {"desktop keeps them, ours too",
         {kPrint, kShiftPrint, kAltPrint},
         true,
         true,
         S::classicKeysTaken,
         {"Open Keyboard Settings"}},
        {"desktop keeps one",
         {kShiftPrint},
         true,
         false,
         S::classicKeysTaken,
         {"Open Keyboard Settings", use}},
        {"no settings page to open", {kShiftPrint}, false, false, S::classicKeysTaken, {use}},
        {"free", {}, true, false, S::free, {use}},
        {"ours", {}, true, true, S::usesClassicKeys, {}},
    };
    for (const auto& c : cases) {
        f.system = c.system;
        f.keyboardSettings = c.keyboardSettings;
        if (c.ours)
            f.store->useClassicKeys();
        else {
            f.defaults->remove(AppPrefs::shortcuts.key());
            f.store->load();
        }
        auto p = page();
        EXPECT_EQ(p->cardState(), c.state) << c.name;
        EXPECT_EQ(p->cardButtons(), c.buttons) << c.name;
    }
}

TEST_F(ShortcutSettingsTest, RowsWarnAboutReservedAndRefusedKeys) {
    f.system = {kPrint};
    f.store->useClassicKeys();
    f.grabber->refused.insert(kShiftPrint);
    f.store->registerAll();
    auto p = page();
    EXPECT_EQ(p->warning(AppAction::captureFullscreen), ShortcutSettings::Warning::systemReserved);
    EXPECT_EQ(p->warning(AppAction::captureArea), ShortcutSettings::Warning::conflict);
    EXPECT_EQ(p->warning(AppAction::captureWindow), ShortcutSettings::Warning::none);
    EXPECT_EQ(p->cardTitle(), "The desktop is using Print, Shift+Print and Alt+Print");

    // The desktop lets go of Print: the page reads it again when the application is active.
    f.system.clear();
    f.store->refreshSystemReserved();
    EXPECT_EQ(p->warning(AppAction::captureFullscreen), ShortcutSettings::Warning::none);
    EXPECT_EQ(p->cardState(), ShortcutSettings::CardState::usesClassicKeys);
}

TEST_F(ShortcutSettingsTest, UseClassicKeysTakesThemFromOtherRows) {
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
    EXPECT_FALSE(f.defaults->contains(AppPrefs::shortcuts.key()));
    EXPECT_EQ(f.store->shortcuts(), ShortcutStore::factoryAssignment());
    EXPECT_EQ(p->recorder(AppAction::captureArea)->displayedText(), "Ctrl+Alt+Shift+4");
    EXPECT_EQ(p->recorder(AppAction::toggleDesktopIcons)->displayedText(), "Record Shortcut");
}
