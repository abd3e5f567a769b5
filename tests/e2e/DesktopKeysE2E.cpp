// The desktop's screenshot keys when a window manager binds some of them, as openbox's
// stock configuration binds Print and Alt+Print: a client of the test holds those keys on
// the root window. The Shortcuts page offers only the free key, an assignment of a held key
// leaves its action the key that works, and every action's key captures afterwards.
#include "support/E2ESession.h"
#include "support/KeyGrabClient.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

constexpr xcb_keysym_t kPrint = 0xff61;

class DesktopKeysE2E : public ::testing::Test {
protected:
    // No window manager: the test's client is the only one that binds keys.
    DesktopKeysE2E()
        : session(E2EOptions{true, {1280, 800}, false, true, false, false}) {}

    void SetUp() override { ASSERT_TRUE(session.ok()) << session.error().toStdString(); }

    void holdPrintAndAltPrint() {
        ASSERT_TRUE(desktop.grab(kPrint, 0));
        ASSERT_TRUE(desktop.grab(kPrint, XCB_MOD_MASK_1));
    }

    void launch() {
        ASSERT_TRUE(session.launch()) << session.appOutput().toStdString();
        ASSERT_TRUE(session.waitForEvent("shortcutsRegistered").has_value());
    }

    // Opens the Shortcuts page; returns where its fields and buttons are.
    QJsonObject openShortcuts() {
        const int reports = int(session.events("settings-shortcut-fields").size());
        EXPECT_EQ(session.sendUrl("vistrel://open-settings?page=shortcuts").exitCode, 0);
        const auto fields = session.waitForEvent("settings-shortcut-fields", 10000, {}, reports);
        EXPECT_TRUE(fields.has_value());
        return fields.value_or(QJsonObject());
    }

    // The card as the page last showed it, once it shows `title`.
    QJsonObject cardShowing(const QString& title) {
        const auto card =
            session.waitForEvent("settings-shortcut-card", 10000, [&](const QJsonObject& e) {
                return e.value("title").toString() == title;
            });
        EXPECT_TRUE(card.has_value()) << title.toStdString();
        return card.value_or(QJsonObject());
    }

    void press(const char* keys) { ASSERT_EQ(session.xdotool({"key", keys}).exitCode, 0); }

    int count(const QString& name, const std::function<bool(const QJsonObject&)>& match) {
        int n = 0;
        for (const QJsonObject& e : session.events(name))
            n += match(e);
        return n;
    }
    static std::function<bool(const QJsonObject&)> field(const char* key, const char* value) {
        return [key, value](const QJsonObject& e) { return e.value(key).toString() == value; };
    }

    // The key performs the action and its capture goes through: the full-screen capture
    // ends with its card, the all-in-one capture opens the selection with its bar.
    void expectCaptureBy(const char* keys, const char* action, const QString& shown,
                         const std::function<bool(const QJsonObject&)>& match) {
        const auto performed = field("action", action);
        const int before = count("perform", performed);
        const int shownBefore = count(shown, match);
        press(keys);
        ASSERT_TRUE(session.waitForEvent("perform", 10000, performed, before)) << keys;
        ASSERT_TRUE(session.waitForEvent(shown, 15000, match, shownBefore)) << keys;
    }

    E2ESession session;
    KeyGrabClient desktop{session.display()};
};

} // namespace

TEST_F(DesktopKeysE2E, KeysTheDesktopHoldsAreNotOfferedAsFree) {
    holdPrintAndAltPrint();
    launch();
    openShortcuts();
    const QJsonObject card = cardShowing("The desktop is using Print and Alt+Print");
    EXPECT_EQ(card.value("buttons").toArray(), QJsonArray({"Use Shift+Print Here"}));
}

TEST_F(DesktopKeysE2E, AHeldKeyLeavesItsActionTheKeyThatWorks) {
    launch();
    const QJsonObject shown = openShortcuts();
    cardShowing("Print, Shift+Print and Alt+Print are free");
    // The window manager binds its keys while the page is open: the offer is clicked anyway.
    holdPrintAndAltPrint();
    const int refusedBefore = int(session.events("shortcut-refused").size());
    const QJsonObject button = shown.value("useClassic").toObject();
    const QPoint at(button.value("x").toInt() + button.value("width").toInt() / 2,
                    button.value("y").toInt() + button.value("height").toInt() / 2);
    ASSERT_EQ(
        session.xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())}).exitCode,
        0);
    ASSERT_EQ(session.xdotool({"click", "1"}).exitCode, 0);
    ASSERT_TRUE(session.waitForEvent("shortcut-refused", 10000, {}, refusedBefore + 1));
    QStringList refused;
    const QList<QJsonObject> all = session.events("shortcut-refused");
    for (qsizetype i = refusedBefore; i < all.size(); ++i)
        refused << all[i].value("action").toString() + " " + all[i].value("shortcut").toString() +
                       " kept " + all[i].value("kept").toString();
    EXPECT_EQ(refused, QStringList({"captureFullscreen Print kept Ctrl+Alt+Shift+3",
                                    "allInOne Alt+Print kept Ctrl+Alt+Shift+1"}));
    const QJsonObject card = cardShowing("The desktop is using Print and Alt+Print");
    EXPECT_EQ(card.value("buttons").toArray(), QJsonArray());
    const auto warnings =
        session.waitForEvent("settings-shortcut-warnings", 5000, [](const QJsonObject& e) {
            return !e.value("refused").toArray().isEmpty();
        });
    ASSERT_TRUE(warnings.has_value());
    EXPECT_EQ(warnings->value("refused").toArray(), QJsonArray({"allInOne", "captureFullscreen"}));
    EXPECT_EQ(warnings->value("conflicts").toArray(), QJsonArray());

    const auto any = [](const QJsonObject&) { return true; };
    expectCaptureBy("ctrl+alt+shift+3", "captureFullscreen", "card-shown", any);
    expectCaptureBy("ctrl+alt+shift+1", "allInOne", "window-opened",
                    field("window", "selection-overlay"));
    EXPECT_EQ(desktop.pressesSeen(), 0);
}
