/*
 * Checks how settings are read, defaulted and stored, and pins the names, URL commands and factory
 * keys of the application's actions. Each settings test gets a fresh temporary folder and a
 * Defaults over a file in it, with the defaults registered before the test body runs; it then
 * stores raw values and reads them back through Prefs or Defaults. The next launch is imitated by
 * a second Defaults on the same path or by registering again. The action tests use no settings at
 * all.
 */
#include "core/Prefs.h"
#include "core/AppAction.h"
#include "core/Defaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Settings of the test's own, in a file of a fresh folder.
class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override { Prefs::registerDefaults(*defaults); }

    // The order of these members matters: the file's path is built from the folder, and the
    // Defaults from the path. They are destroyed in reverse, so the Defaults is gone before the
    // folder is deleted.
    QTemporaryDir folder;
    const QString file = folder.filePath("Vistrel/settings.conf");
    std::unique_ptr<Defaults> defaults = std::make_unique<Defaults>(file);
};

TEST_F(PrefsTest, TypedReadersFallBackAndRejectUnknownRawValues) {
    Defaults& d = *defaults;
    EXPECT_EQ(Prefs::imageFormat(*defaults), ImageFormat::png);
    EXPECT_EQ(Prefs::overlaySide(*defaults), OverlaySide::left);
    EXPECT_EQ(Prefs::windowBackground(*defaults), WindowBackgroundMode::none);
    // Raw values must match exactly, case included: "JPEG" and "jpg" both read as the default png,
    // and only "jpeg" selects JPEG.
    const struct {
        const char* stored;
        ImageFormat expected;
    } formats[] = {{"JPEG", ImageFormat::png},
                   {"jpg", ImageFormat::png},
                   {"jpeg", ImageFormat::jpeg},
                   {"heic", ImageFormat::heic}};
    for (const auto& c : formats) {
        d.setString("imageFormat", c.stored);
        EXPECT_EQ(Prefs::imageFormat(*defaults), c.expected) << c.stored;
    }
    // Wrong case again, so the reader gives the default, left, until the exact "right" is stored.
    d.setString("overlaySide", "Right");
    EXPECT_EQ(Prefs::overlaySide(*defaults), OverlaySide::left);
    d.setString("overlaySide", "right");
    EXPECT_EQ(Prefs::overlaySide(*defaults), OverlaySide::right);
}

// A value edited by hand or damaged reads as the key's registered default, never as 0 or
// false (a tiny card, no card, a library never pruned).
TEST_F(PrefsTest, AValueThatDoesNotParseReadsAsTheRegisteredDefault) {
    {
        // QFile creates no folders, so this open relies on the fixture's Defaults having made the
        // Vistrel folder already.
        QFile settings(file);
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[General]\noverlaySize=garbage\nafterCaptureShowOverlay=garbage\n"
                       "historyRetentionDays=garbage\nplaySound=no\n");
    }
    Defaults d(file); // as the next launch reads it
    Prefs::registerDefaults(d);
    EXPECT_EQ(d.doubleValue("overlaySize"), 1.0);
    EXPECT_TRUE(d.boolValue("afterCaptureShowOverlay"));
    EXPECT_EQ(d.integer("historyRetentionDays"), 30);
    EXPECT_FALSE(d.boolValue("playSound")) << "a readable value still wins";
}

TEST_F(PrefsTest, TheSettingsAreTheUsersAlone) {
    defaults->setBool("playSound", false);
    const QFileInfo written(defaults->fileName());
    ASSERT_TRUE(written.exists());
    // Qt's permission flags are hexadecimal digits, not octal: 0x0600 is read and write for the
    // user, 0x0700 adds search on the folder. The mask leaves out the separate owner digit,
    // 0x7000.
    EXPECT_EQ(written.permissions() & 0x0777, 0x0600);
    EXPECT_EQ(QFileInfo(written.absolutePath()).permissions() & 0x0777, 0x0700);
}

TEST_F(PrefsTest, RegisteringNeverWritesAndStoredValuesWin) {
    Defaults& d = *defaults;
    // contains() sees stored values only, while integer() falls back to the registered 5.
    // Registering again must not put 5 back over the stored 10.
    EXPECT_FALSE(d.contains("selfTimerSeconds"));
    EXPECT_EQ(d.integer("selfTimerSeconds"), 5);
    d.setInteger("selfTimerSeconds", 10);
    Prefs::registerDefaults(*defaults);
    EXPECT_EQ(d.integer("selfTimerSeconds"), 10);
    EXPECT_FALSE(d.contains("playSound"));
    EXPECT_TRUE(d.boolValue("playSound"));
}

TEST_F(PrefsTest, AbsentIsToldFromEmpty) {
    Defaults& d = *defaults;
    EXPECT_FALSE(d.stringList("redactKinds").has_value());
    d.setStringList("redactKinds", {});
    // Comes between the write and the read, so the empty list has to outlast it and must not turn
    // into an absent one.
    defaults->sync();
    ASSERT_TRUE(d.stringList("redactKinds").has_value());
    EXPECT_TRUE(d.stringList("redactKinds")->isEmpty());
    d.setString("name", "");
    EXPECT_TRUE(d.optionalString("name").has_value());
}

TEST_F(PrefsTest, EverySaveUsesOneSaveFolderRule) {
    // Every test process has its own HOME and XDG folders (tests/support), so the user-dirs
    // file written here is the test's own.
    const QString home = QDir::homePath();
    const QString userDirs =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/user-dirs.dirs";
    // The first expectation needs the state without a configured pictures folder, where the rule
    // falls back to Pictures in the home folder.
    QFile::remove(userDirs);
    EXPECT_EQ(Prefs::defaultSaveDirectory(), home + "/Pictures/Screenshots");

    // Hides the fixture's member of the same name; this one is the user-dirs file. It is closed
    // before the next check so that its text has reached the disk.
    QFile file(userDirs);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    file.close();
    EXPECT_EQ(Prefs::defaultSaveDirectory(), home + "/Bilder/Screenshots");
    Prefs::registerDefaults(*defaults); // as at the next launch
    EXPECT_FALSE(QFileInfo::exists(home + "/Bilder/Screenshots"))
        << "made only when a save needs it";

    // An absent, empty or relative value ("Shots") falls back to the default folder. "~" becomes
    // the home folder, "~/Shots/" also loses its trailing slash, and an absolute path is kept as
    // it is.
    const struct {
        const char* stored;
        QString folder;
    } cases[] = {
        {nullptr, home + "/Bilder/Screenshots"}, {"", home + "/Bilder/Screenshots"},
        {"Shots", home + "/Bilder/Screenshots"}, {"~", home},
        {"~/Shots/", home + "/Shots"},           {"/srv/shots", "/srv/shots"},
    };
    for (const auto& c : cases) {
        if (c.stored)
            defaults->setString("saveDirectory", c.stored);
        else
            defaults->remove("saveDirectory");
        EXPECT_EQ(Prefs::saveDirectory(*defaults), c.folder) << (c.stored ? c.stored : "absent");
    }
    // Later tests in this process would otherwise see Bilder as the pictures folder.
    QFile::remove(userDirs);
}

TEST_F(PrefsTest, LastAreaTextForm) {
    EXPECT_FALSE(Prefs::lastArea(*defaults).has_value());
    const LastArea area{QRectF(10.5, 20, 300, 200.25), DisplayID(4)};
    Prefs::setLastArea(area, *defaults);
    EXPECT_EQ(defaults->string("lastAreaRect"), "{{10.5, 20}, {300, 200.25}}");
    ASSERT_TRUE(Prefs::lastArea(*defaults).has_value());
    EXPECT_EQ(*Prefs::lastArea(*defaults), area);

    // Clearing the area removes the rectangle only; the display ID stays stored, and without a
    // rectangle it does not count as an area.
    Prefs::setLastArea(std::nullopt, *defaults);
    EXPECT_FALSE(Prefs::lastArea(*defaults).has_value());
    EXPECT_EQ(defaults->integer("lastAreaDisplayID"), 4);

    // In turn: zero width, negative height, no rectangle at all, a width that is not a number, and
    // a missing height.
    const char* invalid[] = {"{{0, 0}, {0, 10}}", "{{0, 0}, {10, -1}}", "not a rect",
                             "{{0, 0}, {nan, 10}}", "{{1,2},{3}}"};
    for (const char* text : invalid) {
        defaults->setString("lastAreaRect", text);
        EXPECT_FALSE(Prefs::lastArea(*defaults).has_value()) << text;
    }
    // The rectangle has positive sizes, so the display ID is what must be refused: 5000000000 does
    // not fit in 32 bits, whose largest value is 4294967295.
    defaults->setString("lastAreaRect", "{{1,2},{3,4}}");
    defaults->setInteger("lastAreaDisplayID", 5000000000LL);
    EXPECT_FALSE(Prefs::lastArea(*defaults).has_value());
}

TEST(AppActionTest, RawValuesAndUrlCommands) {
    EXPECT_EQ(AppActions::fromRawValue("captureArea"), AppAction::captureArea);
    for (const char* bad : {"CaptureArea", "capture-area", ""})
        EXPECT_FALSE(AppActions::fromRawValue(bad).has_value()) << bad;
    // Each capital letter becomes a hyphen and its lower-case form, one by one, so the GIF in
    // recordGIF turns into "-g-i-f".
    const struct {
        AppAction action;
        const char* url;
    } cases[] = {{AppAction::recordGIF, "record-g-i-f"},
                 {AppAction::openAnnotate, "open-annotate"},
                 {AppAction::measure, "measure"},
                 {AppAction::allInOne, "all-in-one"}};
    for (const auto& c : cases)
        EXPECT_EQ(AppActions::urlCommand(c.action), c.url);
    EXPECT_EQ(AppActions::allCases().size(), 19u);
    EXPECT_EQ(AppActions::title(AppAction::intervalCapture),
              QString::fromUtf8("Interval Capture…"));
}

TEST(AppActionTest, FactoryHotKeys) {
    // These eight have no factory key, which leaves 19 - 8 = 11 of all the actions with one, the
    // count checked at the end. A new action changes the total and one of these two groups.
    for (AppAction a : {AppAction::selfTimer, AppAction::captureTranslate, AppAction::recordGIF,
                        AppAction::intervalCapture, AppAction::toggleDesktopIcons,
                        AppAction::restoreOverlay, AppAction::openAnnotate, AppAction::openHistory})
        EXPECT_FALSE(AppActions::defaultKeyCode(a).has_value()) << toString(a).toStdString();
    EXPECT_EQ(AppActions::defaultKeyCode(AppAction::captureArea), 21);
    EXPECT_EQ(AppActions::defaultKeyCode(AppAction::measure), 46);
    int withKeys = 0;
    for (AppAction a : AppActions::allCases())
        withKeys += AppActions::defaultKeyCode(a).has_value();
    EXPECT_EQ(withKeys, 11);
}
