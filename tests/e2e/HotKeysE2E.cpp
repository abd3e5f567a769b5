// Global hot keys of the running application under Xvfb: the factory keys, a key that
// another X client holds, and stored shortcuts with null and malformed members.
#include "support/E2ESession.h"
#include "support/KeyGrabClient.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QSettings>
#include <QThread>
#include <gtest/gtest.h>

namespace {

class HotKeysE2E : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(session.ok()) << session.error().toStdString(); }

    void storeShortcuts(const QByteArray& json) {
        QDir().mkpath(QFileInfo(session.settingsFile()).path());
        QSettings settings(session.settingsFile(), QSettings::IniFormat);
        settings.setValue("shortcuts", json);
    }

    // The ruler holds the keyboard while open, as the selection overlay does: close it
    // with Esc before the next hot key.
    void closeRuler() {
        ASSERT_TRUE(session.waitForEvent("window-opened", 10000, [](const QJsonObject& e) {
            return e.value("window") == "ruler";
        }));
        press("Escape");
        ASSERT_TRUE(session.waitForEvent("window-closed", 5000, [](const QJsonObject& e) {
            return e.value("window") == "ruler";
        }));
    }

    // Launches and returns the conflicts of the first registration.
    QStringList launch() {
        EXPECT_TRUE(session.launch()) << session.appOutput().toStdString();
        const auto registered = session.waitForEvent("shortcutsRegistered");
        EXPECT_TRUE(registered.has_value());
        QStringList conflicts;
        if (registered)
            for (const QJsonValue& v : registered->value("conflicts").toArray())
                conflicts << v.toString();
        return conflicts;
    }

    void press(const char* keys) {
        const auto result = session.xdotool({"key", keys});
        EXPECT_EQ(result.exitCode, 0) << keys << " " << result.err.toStdString();
    }

    // Presses each key, then a marker key that must perform `marker`; returns the actions
    // performed up to and including the marker. Hot keys arrive in the order pressed, so
    // a key that does nothing is known to have done nothing once the marker arrives.
    QStringList performedAfter(const QStringList& keys, const char* markerKeys,
                               const QString& marker) {
        const int before = session.events("perform").size();
        for (const QString& k : keys)
            press(k.toLatin1().constData());
        press(markerKeys);
        const auto seen = session.waitForEvent("perform", 5000, [&](const QJsonObject& e) {
            return e.value("action").toString() == marker;
        });
        EXPECT_TRUE(seen.has_value()) << "marker " << marker.toStdString() << " not performed";
        QStringList actions;
        const auto all = session.events("perform");
        for (qsizetype i = before; i < all.size(); ++i)
            actions << all[i].value("action").toString();
        return actions;
    }

    E2ESession session;
};

} // namespace

TEST_F(HotKeysE2E, FactoryKeysPerformTheirActionsWithAndWithoutCapsLock) {
    EXPECT_EQ(launch(), QStringList());
    // Area capture opens the selection overlay, which holds the keyboard until Esc.
    EXPECT_EQ(performedAfter({}, "ctrl+alt+shift+4", "captureArea"), QStringList({"captureArea"}));
    ASSERT_TRUE(session.waitForEvent("window-opened", 10000, [](const QJsonObject& e) {
        return e.value("window") == "selection-overlay";
    }));
    ASSERT_TRUE(session.waitForInputHeld());
    press("Escape");
    ASSERT_TRUE(session.waitForEvent(
        "capture-flow", 5000, [](const QJsonObject& e) { return e.value("state") == "ended"; }));
    EXPECT_EQ(performedAfter({}, "ctrl+alt+shift+m", "measure"), QStringList({"measure"}));
    closeRuler();
    press("Caps_Lock");
    EXPECT_EQ(
        performedAfter({"ctrl+alt+shift+3", "ctrl+alt+4"}, "ctrl+alt+shift+p", "pauseRecording"),
        QStringList({"captureFullscreen", "pauseRecording"}));
    press("Caps_Lock");
}

TEST_F(HotKeysE2E, AKeyHeldByAnotherClientIsAConflictAndDoesNothing) {
    KeyGrabClient other(session.display());
    ASSERT_TRUE(other.grab('1', XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_SHIFT));
    EXPECT_EQ(launch(), QStringList({"allInOne"}));
    EXPECT_EQ(performedAfter({"ctrl+alt+shift+1"}, "ctrl+alt+shift+4", "captureArea"),
              QStringList({"captureArea"}));
    EXPECT_EQ(other.pressesSeen(), 1); // the press went to the client that holds the key
}

TEST_F(HotKeysE2E, StoredNullLeavesAreaCaptureWithoutAKey) {
    storeShortcuts(R"({"captureArea":null})");
    EXPECT_EQ(launch(), QStringList());
    EXPECT_EQ(performedAfter({"ctrl+alt+shift+4"}, "ctrl+alt+shift+3", "captureFullscreen"),
              QStringList({"captureFullscreen"}));
    EXPECT_EQ(performedAfter({}, "ctrl+alt+shift+1", "allInOne"), QStringList({"allInOne"}));
}

TEST_F(HotKeysE2E, AMalformedMemberLeavesTheOthersAsStored) {
    storeShortcuts(R"({"captureArea":{"keyCode":21},"measure":{"keyCode":0,"modifiers":256},)"
                   R"("allInOne":null})");
    EXPECT_EQ(launch(), QStringList());
    // measure moved to Ctrl+A, all-in-one has none, area capture keeps its factory key.
    EXPECT_EQ(performedAfter({"ctrl+alt+shift+1", "ctrl+alt+shift+m"}, "ctrl+a", "measure"),
              QStringList({"measure"}));
    closeRuler();
    EXPECT_EQ(performedAfter({}, "ctrl+alt+shift+4", "captureArea"), QStringList({"captureArea"}));
}
