/*
 * Exercises the General, Capture and Overlay pages against real settings objects. Each test builds
 * a page on the fixture's store or on a file, acts on its widgets and reads the stored value back,
 * or stores a value first and reads the widgets. Pages are mostly never shown, so checks on
 * visibility ask for the hidden flag; the wheel test is the one that opens a window, because it
 * needs real scrolling and focus.
 */
#include "SettingsFixture.h"
#include "core/Prefs.h"
#include "design/HUD.h"
#include "design/HUDView.h"
#include "design/controls/AccentSwitchStyle.h"
#include "platform/session/Autostart.h"
#include "settings/CaptureSettings.h"
#include "settings/GeneralSettings.h"
#include "settings/OverlaySettings.h"
#include "settings/SettingsForm.h"
#include "support/WheelTurn.h"
#include "updates/Updater.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class SettingsPagesTest : public ::testing::Test {
protected:
    // Settings a test leaves alone then read as their registered defaults, such as the padding of
    // 48 and the delay of 5 checked below.
    void SetUp() override { Prefs::registerDefaults(*f.defaults); }
    SettingsFixture f;
};

} // namespace

TEST_F(SettingsPagesTest, GeneralShowsTheFolderWithATildeAndStoresTheFormat) {
    f.defaults->setString("saveDirectory", QDir::homePath() + "/Pictures/Shots");
    GeneralSettings page(f.environment);
    EXPECT_EQ(page.folderText()->text(), "~/Pictures/Shots");
    EXPECT_EQ(GeneralSettings::abbreviatedPath("/home/ann", "/home/ann"), "~");
    // The home folder has to match as a whole path component: "/home/anna" starts with the same
    // letters as "/home/ann" but is another folder.
    EXPECT_EQ(GeneralSettings::abbreviatedPath("/home/anna/x", "/home/ann"), "/home/anna/x");

    // Set after the page was built, so the page has to look the chooser up when it is used. The
    // trailing slash is dropped before storing.
    f.environment.chooseFolder = [](const QString&, QWidget*) { return QString("/srv/shots/"); };
    page.chooseFolder();
    EXPECT_EQ(f.defaults->string("saveDirectory"), "/srv/shots");
    // An empty path is how the chooser reports a cancel.
    f.environment.chooseFolder = [](const QString&, QWidget*) { return QString(); };
    page.chooseFolder();
    EXPECT_EQ(f.defaults->string("saveDirectory"), "/srv/shots") << "cancel keeps it";

    const char* formats[] = {"png", "jpeg", "heic"};
    for (int i = 0; i < 3; ++i) {
        // The row number selects the format, so this also pins the order of the picker.
        Q_EMIT page.formatPicker()->activated(i);
        EXPECT_EQ(f.defaults->string("imageFormat"), formats[i]);
    }
}

TEST_F(SettingsPagesTest, UpdatesAreOffWithoutUpdateSettings) {
    // An empty configuration stands for a build without update settings.
    Updater updater(*f.defaults, UpdateConfiguration{});
    f.environment.updater = &updater;
    GeneralSettings page(f.environment);
    EXPECT_FALSE(page.automaticUpdates()->isEnabled());
    EXPECT_FALSE(page.automaticUpdates()->isChecked());
    ASSERT_NE(page.updatesFooter(), nullptr);
    EXPECT_TRUE(page.updatesFooter()->text().contains(UpdateConfiguration::updateDomain()));
    page.checkNowButton()->click();
    // The cast gives null both for no panel and for a panel of another kind, and the assertion
    // stops the test before the title is read.
    auto* hud = dynamic_cast<HUDView*>(HUD::currentPanel());
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->title(), "Updates are off in this build");
}

TEST_F(SettingsPagesTest, LaunchAtLoginShowsTheEntryAsItIs) {
    QTemporaryDir config;
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    // Has to happen before the entry is touched, so that it lands in the temporary folder and not
    // in the user's own configuration.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    Autostart autostart("/opt/vistrel/vistrel");
    f.environment.autostart = &autostart;
    {
        GeneralSettings page(f.environment);
        EXPECT_FALSE(page.launchAtLogin()->isChecked());
        page.launchAtLogin()->click();
        EXPECT_TRUE(autostart.isEnabled());
        EXPECT_TRUE(page.launchAtLogin()->isChecked());
    }
    // The folder cannot be written: the switch stays off, and nothing is said.
    ASSERT_TRUE(autostart.setEnabled(false));
    ASSERT_TRUE(QDir(config.path() + "/autostart").removeRecursively());
    // A plain file under the folder's name makes creating the folder fail, even for a user whom
    // file permissions would not stop.
    QFile blocker(config.path() + "/autostart");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    // A panel from an earlier test may still be up, so the check is that nothing changed, not that
    // there is none.
    QWidget* hudBefore = HUD::currentPanel();
    {
        GeneralSettings page(f.environment);
        page.launchAtLogin()->click();
        // The click flips the switch, and the failed write has to bring it back to the real state.
        EXPECT_FALSE(page.launchAtLogin()->isChecked());
    }
    EXPECT_EQ(HUD::currentPanel(), hudBefore);
    qputenv("XDG_CONFIG_HOME", saved);
}

TEST_F(SettingsPagesTest, CapturePaddingShowsForEveryBackgroundButExactlyNone) {
    // The absent case must stay first: the rows share one store and nothing removes the key again.
    // The match with "none" is exact, so "None" and an empty string count as backgrounds and show
    // the padding.
    const struct {
        std::optional<QString> stored;
        bool shown;
    } cases[] = {{std::nullopt, false}, {"none", false}, {"wallpaper", true},
                 {"savedStyle", true},  {"None", true},  {"", true}};
    for (const auto& c : cases) {
        if (c.stored)
            f.defaults->setString("windowBackground", *c.stored);
        CaptureSettings page(*f.defaults);
        // The page is not on screen, so isVisible() would be false in all cases; isHidden() tells
        // whether the row itself was hidden.
        EXPECT_EQ(!page.paddingRow()->isHidden(), c.shown)
            << c.stored.value_or("(absent)").toStdString();
    }
    CaptureSettings page(*f.defaults);
    EXPECT_EQ(page.paddingText()->text(), "Padding 48 pt");
    EXPECT_EQ(page.delayText()->text(), "Delay: 5 seconds");
    // The fraction is cut off, not rounded: 48.9 shows as 48.
    EXPECT_EQ(CaptureSettings::paddingLabel(48.9), "Padding 48 pt");
    EXPECT_EQ(CaptureSettings::paddingLabel(200), "Padding 200 pt");
    EXPECT_EQ(CaptureSettings::delayLabel(1), "Delay: 1 seconds");
    page.delayStepper()->setValue(7);
    EXPECT_EQ(f.defaults->integer("selfTimerSeconds"), 7);
    EXPECT_EQ(page.delayText()->text(), "Delay: 7 seconds");
}

// The Capture page in a short scrolling window: the wheel over its slider, stepper and picker
// scrolls the page and changes nothing until the control is clicked.
TEST_F(SettingsPagesTest, TheWheelScrollsPastTheCapturePagesControls) {
    f.defaults->setString("windowBackground", "wallpaper"); // the padding row shows
    auto* page = new CaptureSettings(*f.defaults);
    QScrollArea area;
    area.setWidgetResizable(true);
    area.setWidget(page);
    // Much lower than the page, so that there is something to scroll.
    area.resize(520, 160);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    // Created after the background is stored, so that write is not counted.
    QSignalSpy stored(&*f.defaults, &Defaults::changed);
    SettingsPicker* picker = nullptr;
    // The page has several pickers, told apart here by the value stored above.
    for (SettingsPicker* p : page->findChildren<SettingsPicker*>())
        if (p->currentData() == "wallpaper")
            picker = p;
    ASSERT_TRUE(picker);
    const QList<QWidget*> controls{picker, page->paddingSlider(), page->delayStepper()};
    for (QWidget* control : controls) {
        area.ensureWidgetVisible(control);
        const int from = area.verticalScrollBar()->value();
        // Two turns one way and one back. At an end of the range, where the first two may not move
        // the page, the third still does.
        for (int notch : {1, 1, -1}) {
            // Worked out anew for each turn, because the turn before may have moved the control.
            const QPoint at = control->mapTo(&area, control->rect().center());
            WheelTurn::turn(&area, at, notch);
        }
        EXPECT_NE(area.verticalScrollBar()->value(), from) << control->metaObject()->className();
        EXPECT_FALSE(control->hasFocus());
    }
    EXPECT_EQ(stored.count(), 0) << "the wheel changed a setting";

    // Clicked, the stepper takes the wheel.
    area.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    area.ensureWidgetVisible(page->delayStepper());
    // Gives the focus with the reason a mouse click would give. One notch then steps the delay
    // from its default of 5 to 6.
    page->delayStepper()->setFocus(Qt::MouseFocusReason);
    WheelTurn::turn(&area, page->delayStepper()->mapTo(&area, QPoint(10, 10)), -1);
    EXPECT_EQ(f.defaults->integer("selfTimerSeconds"), 6);
}

TEST_F(SettingsPagesTest, QuickAccessSizeComparesExactly) {
    const struct {
        double stored;
        // -1 means that no row is selected, for a size that equals none of the three offered.
        int index;
    } cases[] = {{0.8, 0}, {1.0, 1}, {1.3, 2}, {1.2, -1}, {1.3000001, -1}};
    QTemporaryDir folder;
    const QString file = folder.filePath("settings.conf");
    for (const auto& c : cases) {
        // Written and read through separate objects, so the comparison meets the number as it
        // comes back from the file. 1.3 must still equal 1.3 after that, and 1.3000001 must not.
        Defaults written(file);
        written.setDouble("overlaySize", c.stored);
        written.sync();
        Defaults stored(file); // as read back from the file
        OverlaySettings page(stored);
        EXPECT_EQ(page.sizePicker()->currentIndex(), c.index) << c.stored;
    }
    EXPECT_EQ(Defaults(file).doubleValue("overlaySize"), 1.3000001) << "left as stored";
}
