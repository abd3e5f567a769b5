/*
 * Opens the settings window through its controller and follows the page shown, the search and the
 * footer. The controller holds the page choice and makes the window on demand, so closing destroys
 * the window but keeps the page. Tests go through open(), which returns the current window, and
 * search(), which types and presses Return. A reference from open() is good until that window
 * closes.
 */
#include "settings/SettingsWindow.h"
#include "SettingsFixture.h"
#include "design/AppActivation.h"
#include "design/WindowKeeper.h"
#include "settings/SettingsHeader.h"
#include "settings/SettingsSidebar.h"
#include "settings/SettingsWindowController.h"
#include "updates/Updater.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class SettingsWindowTest : public ::testing::Test {
protected:
    // The controller goes first, while the environment and the window keeper it was given still
    // exist.
    void TearDown() override { controller.reset(); }

    // Without a page, the one chosen last stays.
    SettingsWindow& open(std::optional<SettingsPage> page = std::nullopt) {
        controller->open(page);
        return *controller->window();
    }
    void search(const QString& text) {
        QLineEdit& field = controller->window()->sidebar().searchField();
        // Setting the text filters the list; Return then picks the first row left.
        field.setText(text);
        QTest::keyClick(&field, Qt::Key_Return);
    }

    SettingsFixture f;
    WindowKeeper windows;
    std::unique_ptr<SettingsWindowController> controller =
        std::make_unique<SettingsWindowController>(f.environment, windows);
};

} // namespace

TEST_F(SettingsWindowTest, OneWindowCountedOnceAndThePageOutlivesIt) {
    // The count is shared by the whole process, so the checks are relative to its value here.
    const int before = AppActivation::count();
    SettingsWindow& window = open(SettingsPage::capture);
    EXPECT_EQ(window.windowTitle(), "Settings");
    EXPECT_EQ(window.size(), QSize(880, 620));
    EXPECT_EQ(AppActivation::count(), before + 1);

    // The same address means the open window was reused, and so the count does not rise.
    EXPECT_EQ(&open(SettingsPage::library), &window);
    EXPECT_EQ(AppActivation::count(), before + 1);
    EXPECT_EQ(window.pageShown(), SettingsPage::library);
    EXPECT_EQ(window.header().titleText(), "Library");
    EXPECT_EQ(window.header().subtitleText(), "How long captures are kept");

    // From here on the window reference must not be used; the controller already reports no
    // window.
    window.close();
    EXPECT_EQ(controller->window(), nullptr);
    EXPECT_EQ(AppActivation::count(), before);
    SettingsWindow& reopened = open();
    EXPECT_EQ(reopened.pageShown(), SettingsPage::library);
    EXPECT_TRUE(reopened.sidebar().searchField().text().isEmpty());
    EXPECT_EQ(AppActivation::count(), before + 1);
}

TEST_F(SettingsWindowTest, SearchFiltersTheListAndReturnPicksTheFirstMatch) {
    SettingsWindow& window = open(SettingsPage::shortcuts);
    search("zzz");
    EXPECT_TRUE(window.sidebar().showsNoMatches());
    EXPECT_TRUE(window.sidebar().visiblePages().isEmpty());
    EXPECT_EQ(controller->nav().page(), SettingsPage::shortcuts); // Return did nothing
    EXPECT_EQ(window.pageShown(), SettingsPage::shortcuts);

    // General comes first in the list and matches through its keywords, so Return opens it
    // although a page titled Capture matches as well.
    search("capture");
    EXPECT_FALSE(window.sidebar().showsNoMatches());
    EXPECT_EQ(window.sidebar().visiblePages(),
              (QList<SettingsPage>{SettingsPage::general, SettingsPage::capture}));
    EXPECT_EQ(controller->nav().page(), SettingsPage::general);
    EXPECT_EQ(window.sidebar().searchField().text(), "capture");
    EXPECT_FALSE(window.sidebar().row(SettingsPage::library)->isVisibleTo(&window));
}

// The footer names the short version only; a build without one shows "1.0".
TEST_F(SettingsWindowTest, FooterShowsTheShortVersion) {
    const struct {
        QString shortVersion, shown;
    } cases[] = {{"3.2", "Version 3.2"}, {"1.0.0", "Version 1.0.0"}, {"", "Version 1.0"}};
    for (const auto& c : cases) {
        f.environment.shortVersion = c.shortVersion;
        // A new controller for each row, so the footer is built from the version just set. The old
        // one is destroyed after the new one exists.
        controller = std::make_unique<SettingsWindowController>(f.environment, windows);
        EXPECT_EQ(open().sidebar().versionText(), c.shown);
    }
    EXPECT_EQ(Updater::shortVersion(), VISTREL_VERSION);
}

// The search field is not focused when the window opens, nor when it opens again.
TEST_F(SettingsWindowTest, TheSearchFieldHasNoFocusWhenTheWindowOpens) {
    // The second pass covers a window opened again after a close.
    for (int opening = 0; opening < 2; ++opening) {
        SettingsWindow& window = open();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        EXPECT_FALSE(window.sidebar().searchField().hasFocus());
        EXPECT_NE(QApplication::focusWidget(), &window.sidebar().searchField());
        window.close();
    }
}

TEST_F(SettingsWindowTest, IntelligenceHeaderShowsTheModelState) {
    SettingsWindow& window = open(SettingsPage::intelligence);
    // The status arrives later, so the subtitle starts empty. A timeout shows up in the next
    // check.
    QTest::qWaitFor([&] { return !window.header().subtitleText().isEmpty(); }, 2000);
    EXPECT_EQ(window.header().subtitleText(), "No model server is set");
    f.aiReady = true;
    // Leaving the page and coming back makes it ask for the status again; the flag alone would go
    // unnoticed.
    controller->nav().setPage(SettingsPage::general);
    controller->nav().setPage(SettingsPage::intelligence);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return window.header().subtitleText().startsWith("Ready · on-device"); }, 2000));
}
