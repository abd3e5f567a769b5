/*
 * Checks the settings page for redaction kinds, AI features and the model server address, mostly
 * through its own controls. A click, choice or key press goes through the page into the defaults,
 * and the tests read the stored value back, once through a second object on the same file. Whether
 * the AI rows are enabled depends on availability callbacks in the environment, which one test
 * connects to a model client and a fake server. Stored values must be in place before a page is
 * built, as the tests make a new page after changing them.
 */
#include "settings/IntelligenceSettings.h"
#include "SettingsFixture.h"
#include "core/settings/IntelligencePrefs.h"
#include "design/controls/AccentSwitchStyle.h"
#include "design/controls/ChoiceChip.h"
#include "intelligence/AIService.h"
#include "intelligence/FakeModelServer.h"
#include "platform/ai/LanguageModel.h"
#include "settings/SettingsForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Kind = SensitiveDetector::Kind;

class IntelligenceSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { IntelligencePrefs::registerDefaults(defaults); }

    SettingsFixture f;
    // Declared after the fixture object, because members are initialised in this order and the
    // reference is taken from it.
    Defaults& defaults = *f.defaults;
};

// The marker separates a missing key from a stored empty list. The page treats the two as
// opposites: all kinds on, or none.
QStringList storedKinds(const Defaults& defaults) {
    return defaults.stringList("redactKinds").value_or(QStringList{"<absent>"});
}

} // namespace

TEST_F(IntelligenceSettingsTest, AllChipsAreOnWhileNothingIsStoredAndOneOffWritesTheRest) {
    ASSERT_FALSE(defaults.contains("redactKinds"));
    IntelligenceSettings page(f.environment);
    ASSERT_EQ(page.chips().size(), 6);
    QStringList titles;
    for (ChoiceChip* chip : page.chips()) {
        EXPECT_TRUE(chip->isChecked()) << chip->text().toStdString();
        titles << chip->text();
    }
    EXPECT_EQ(titles, (QStringList{"Email addresses", "Phone numbers", "Card numbers",
                                   "API keys, tokens, passwords", "IP addresses", "Faces"}));
    page.chips()[1]->click();
    EXPECT_FALSE(page.chips()[1]->isChecked());
    // Chip 1 is the phone numbers. Switching it off turns "nothing stored" into an explicit list
    // of the other five.
    EXPECT_EQ(storedKinds(defaults), (QStringList{"email", "card", "secret", "ip", "face"}));
    page.chips()[1]->click();
    // "phone" returns to its place between "email" and "card", so the list follows the order of
    // the chips, not of the clicks. The key stays stored although all kinds are on again.
    EXPECT_EQ(storedKinds(defaults),
              (QStringList{"email", "phone", "card", "secret", "ip", "face"}));
}

TEST_F(IntelligenceSettingsTest, AllOffIsAnEmptyListThatReadsBackAsNoKind) {
    QTemporaryDir folder;
    const QString file = folder.filePath("settings.conf");
    {
        // The page is declared after these defaults and so is destroyed first; the environment
        // points at them only for this block.
        Defaults written(file);
        f.environment.defaults = &written;
        IntelligenceSettings page(f.environment);
        for (ChoiceChip* chip : page.chips())
            chip->click();
        EXPECT_TRUE(page.kinds().isEmpty());
        EXPECT_EQ(storedKinds(written), QStringList{});
        // Writes the list to disk before the second object reads the same file.
        written.sync();
    }
    // What a new process reads: the file as written.
    Defaults reread(file);
    // The previous target of this pointer ended with the block, so it has to be replaced before
    // another page is built.
    f.environment.defaults = &reread;
    EXPECT_EQ(storedKinds(reread), QStringList{}) << "present and empty, not absent";
    EXPECT_TRUE(SensitiveDetector::enabledKinds(reread).isEmpty());
    IntelligenceSettings page(f.environment);
    for (ChoiceChip* chip : page.chips())
        EXPECT_FALSE(chip->isChecked());

    // Names of no kind are dropped at the next change.
    reread.setStringList("redactKinds", {"face", "fax"});
    IntelligenceSettings again(f.environment);
    again.setKind(Kind::email, true);
    // From "face" and "fax", switching email on drops the unknown name and puts "email" before
    // "face", in kind order.
    EXPECT_EQ(storedKinds(reread), (QStringList{"email", "face"}));
}

TEST_F(IntelligenceSettingsTest, WithoutAModelTheAIRowsAreDisabledButShowTheirValues) {
    // Both values are stored before the page exists. "xx" is no language in the list, and the
    // switch value shows that a disabled row still displays what is stored.
    defaults.setString("translateTarget", "xx");
    defaults.setBool("aiSmartFileNames", true);
    IntelligenceSettings page(f.environment);
    EXPECT_FALSE(page.titlesSwitch()->isEnabled());
    EXPECT_FALSE(page.smartNamesSwitch()->isEnabled());
    EXPECT_FALSE(page.languagePicker()->isEnabled());
    EXPECT_TRUE(page.smartNamesSwitch()->isChecked());
    EXPECT_EQ(page.languagePicker()->currentIndex(), -1) << "an unknown code selects nothing";
    // Showing no selection must not erase or replace the stored code.
    EXPECT_EQ(defaults.optionalString("translateTarget"), "xx");
    // Redaction does not depend on the model, so its controls stay usable.
    EXPECT_TRUE(page.autoRedactSwitch()->isEnabled());
    EXPECT_TRUE(page.chips().front()->isEnabled());

    ASSERT_EQ(page.languagePicker()->count(), 17);
    EXPECT_EQ(page.languagePicker()->itemText(1), "Spanish");
    EXPECT_EQ(page.languagePicker()->itemData(16).toString(), "zh");
    EXPECT_EQ(IntelligenceSettings::languageName("uk"), "Ukrainian");
    // A code without a known name is returned unchanged.
    EXPECT_EQ(IntelligenceSettings::languageName("qqq"), "qqq");

    f.aiReady = true;
    IntelligenceSettings ready(f.environment);
    // Availability may arrive after the page is built, so the test waits up to two seconds instead
    // of checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ready.titlesSwitch()->isEnabled(); }, 2000));
    EXPECT_TRUE(ready.languagePicker()->isEnabled());
    // Sent by hand to stand for a user's choice in the list; row 2 must then be stored as its
    // language code, "fr".
    Q_EMIT ready.languagePicker()->activated(2);
    EXPECT_EQ(defaults.optionalString("translateTarget"), "fr");
}

TEST_F(IntelligenceSettingsTest, TheServerFieldAcceptsOnlyHttpAddresses) {
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {{"http://127.0.0.1:8080", true},
                 {"http://localhost:11434/v1", true},
                 {"", true},
                 {"ftp://x", false},
                 {"127.0.0.1:8080", false},
                 {"http://", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IntelligenceSettings::acceptsServer(c.text), c.accepted) << c.text;

    IntelligenceSettings page(f.environment);
    // A child widget reports itself visible only while its window is shown, so the checks on the
    // problem label need this.
    page.show();
    EXPECT_FALSE(page.serverProblem()->isVisible());
    QTest::keyClicks(page.serverField(), "ftp://x");
    EXPECT_TRUE(page.serverProblem()->isVisible());
    EXPECT_EQ(defaults.optionalString(IntelligencePrefs::modelServer.key()), "ftp://x")
        << "stored as typed";
    page.serverField()->clear();
    QTest::keyClicks(page.serverField(), "http://127.0.0.1:8080");
    EXPECT_FALSE(page.serverProblem()->isVisible());
    page.serverField()->selectAll();
    // Deletes through the keyboard, as a user would. The key must disappear from the defaults, not
    // remain with an empty string.
    QTest::keyClick(page.serverField(), Qt::Key_Delete);
    EXPECT_FALSE(defaults.contains(IntelligencePrefs::modelServer.key())) << "no text: no server";
}

TEST_F(IntelligenceSettingsTest, TheAIRowsEnableOnceTheModelServerAnswers) {
    FakeModelServer server;
    ASSERT_TRUE(server.started());
    // A model client of the test's own, reading the server from the defaults the page writes.
    const std::unique_ptr<LanguageModel> client = LanguageModel::create();
    // Holds the client and reads the address from the same defaults that the page's field writes,
    // so typing in the field is enough to reach the server.
    const AIService::Model model{*client, defaults};
    // Both callbacks refer to the local model. The page is declared after it and is therefore
    // destroyed before it.
    f.environment.checkIntelligence = [&model] { return model.checkAvailability(); };
    f.environment.intelligenceAvailable = [&model] { return model.isAvailable(); };
    IntelligenceSettings page(f.environment);
    page.show();
    EXPECT_FALSE(page.titlesSwitch()->isEnabled());
    int announced = 0;
    // Connected before the typing starts, so that an announcement made for single characters would
    // be counted too.
    QObject::connect(&page, &IntelligenceSettings::modelServerChanged, [&] { ++announced; });
    QTest::keyClicks(page.serverField(), server.address());
    // The wait covers the pause after typing, the request and the answer; it ends as soon as the
    // switch is enabled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return page.titlesSwitch()->isEnabled(); }, 15000));
    EXPECT_TRUE(page.smartNamesSwitch()->isEnabled());
    EXPECT_TRUE(page.languagePicker()->isEnabled());
    EXPECT_EQ(announced, 1) << "one check once typing paused";
    page.serverField()->selectAll();
    QTest::keyClick(page.serverField(), Qt::Key_Delete);
    EXPECT_FALSE(defaults.contains(IntelligencePrefs::modelServer.key()));
    // An optional picture of the page for looking at by hand, saved when DUMP is set in the
    // environment; the test result does not depend on it.
    if (qEnvironmentVariableIsSet("DUMP")) {
        page.resize(620, 640);
        page.grab().save("/tmp/intelligence_page.png");
    }
}
