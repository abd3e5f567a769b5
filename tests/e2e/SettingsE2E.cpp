// The settings window in the running application: recording a hot key into a shortcut
// field while every hot key is suspended, the hot keys coming back on every way out of
// recording, a refused key's warning, and Restore Defaults.
#include "support/E2ESession.h"
#include "support/KeyGrabClient.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QSettings>
#include <QThread>
#include <gtest/gtest.h>

namespace {

class SettingsE2E : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(session.ok()) << session.error().toStdString(); }

    void launch() {
        ASSERT_TRUE(session.launch()) << session.appOutput().toStdString();
        ASSERT_TRUE(session.waitForEvent("shortcutsRegistered").has_value());
    }

    // Opens the Shortcuts page; returns the page's report of where its fields are.
    QJsonObject openShortcuts() {
        const int fieldReports = session.events("settings-shortcut-fields").size();
        EXPECT_EQ(session.sendUrl("vistrel://open-settings?page=shortcuts").exitCode, 0);
        EXPECT_TRUE(session.waitForEvent("window-opened", 10000, [](const QJsonObject& e) {
            return e.value("window") == "settings";
        }));
        const auto fields =
            session.waitForEvent("settings-shortcut-fields", 10000, {}, fieldReports);
        EXPECT_TRUE(fields.has_value());
        return fields.value_or(QJsonObject());
    }

    void click(const QJsonObject& rect) {
        const QPoint at(rect.value("x").toInt() + rect.value("width").toInt() / 2,
                        rect.value("y").toInt() + rect.value("height").toInt() / 2);
        ASSERT_EQ(session.xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())})
                      .exitCode,
                  0);
        QThread::msleep(100);
        ASSERT_EQ(session.xdotool({"click", "1"}).exitCode, 0);
    }

    // Clicks the field of captureArea and waits until it records.
    void startRecording(const QJsonObject& fields) {
        ASSERT_TRUE(next("shortcut-recording", recording, [&] {
            click(fields.value("fields").toObject().value("captureArea").toObject());
        }));
    }

    // Waits for one more event `name` that satisfies `match` than the log holds now, after
    // `action` ran.
    bool next(const QString& name, const std::function<bool(const QJsonObject&)>& match,
              const std::function<void()>& action, int timeoutMs = 5000) {
        int seen = 0;
        for (const QJsonObject& e : session.events(name))
            seen += match(e);
        action();
        return session.waitForEvent(name, timeoutMs, match, seen).has_value();
    }
    static bool recording(const QJsonObject& e) { return e.value("recording").toBool(); }
    static bool notRecording(const QJsonObject& e) { return !e.value("recording").toBool(); }

    void press(const char* keys) { ASSERT_EQ(session.xdotool({"key", keys}).exitCode, 0); }

    int performed(const QString& action) {
        int n = 0;
        for (const QJsonObject& e : session.events("perform"))
            n += e.value("action").toString() == action;
        return n;
    }

    // The area-capture key performs captureArea; its selection overlay is cancelled again.
    void expectAreaKeyWorks() {
        const auto overlay = [](const QJsonObject& e) {
            return e.value("window") == "selection-overlay";
        };
        ASSERT_TRUE(next(
            "window-opened", overlay,
            [&] {
                ASSERT_TRUE(next(
                    "perform",
                    [](const QJsonObject& e) { return e.value("action") == "captureArea"; },
                    [&] { press("ctrl+alt+shift+4"); }));
            },
            10000));
        ASSERT_TRUE(session.waitForInputHeld());
        ASSERT_TRUE(next(
            "capture-flow", [](const QJsonObject& e) { return e.value("state") == "ended"; },
            [&] { press("Escape"); }));
    }

    E2ESession session;
};

} // namespace

TEST_F(SettingsE2E, ARecordingFieldTakesTheHotKeyAndEveryWayOutResumesThem) {
    launch();
    const QJsonObject fields = openShortcuts();
    startRecording(fields);
    press("ctrl+alt+shift+4");
    const auto recorded = session.waitForEvent("shortcut-recorded", 5000);
    ASSERT_TRUE(recorded.has_value());
    EXPECT_EQ(recorded->value("action"), "captureArea");
    EXPECT_EQ(recorded->value("shortcut"), "Ctrl+Alt+Shift+4");

    // Esc ends recording; the key works again. The recorded key performed nothing: by the
    // time the later Escape has been handled, anything it set off would be in the log.
    startRecording(fields);
    ASSERT_TRUE(next("shortcut-recording", notRecording, [&] { press("Escape"); }));
    EXPECT_EQ(performed("captureArea"), 0);
    expectAreaKeyWorks();

    // Closing the window while a field records ends recording too.
    startRecording(fields);
    ASSERT_EQ(session.run("wmctrl", {"-c", "Settings"}).exitCode, 0);
    ASSERT_TRUE(session.waitForEvent("window-closed", 5000, [](const QJsonObject& e) {
        return e.value("window") == "settings";
    }));
    expectAreaKeyWorks();
}

TEST_F(SettingsE2E, AKeyHeldByAnotherClientWarnsOnItsRow) {
    KeyGrabClient other(session.display());
    ASSERT_TRUE(other.grab('1', XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_SHIFT));
    launch();
    openShortcuts();
    const auto warnings = session.waitForEvent("settings-shortcut-warnings", 5000);
    ASSERT_TRUE(warnings.has_value());
    EXPECT_EQ(warnings->value("conflicts").toArray(), QJsonArray({"allInOne"}));
}

TEST_F(SettingsE2E, RestoreDefaultsForgetsTheStoredKeys) {
    QDir().mkpath(QFileInfo(session.settingsFile()).path());
    {
        QSettings settings(session.settingsFile(), QSettings::IniFormat);
        settings.setValue("shortcuts", QByteArray(R"({"captureArea":null})"));
    }
    launch();
    const QJsonObject shown = openShortcuts();
    // Restore Defaults sits below the rows: the page is scrolled down to it first.
    const QJsonObject area = shown.value("fields").toObject().value("captureArea").toObject();
    session.xdotool({"mousemove", QString::number(area.value("x").toInt() - 200),
                     QString::number(area.value("y").toInt())});
    const auto any = [](const QJsonObject&) { return true; };
    ASSERT_TRUE(next("settings-shortcut-fields", any, [&] {
        for (int i = 0; i < 15; ++i)
            session.xdotool({"click", "5"});
    }));
    const QJsonObject fields = session.events("settings-shortcut-fields").last();
    ASSERT_TRUE(
        next("shortcutsRegistered", any, [&] { click(fields.value("restore").toObject()); }));
    QSettings settings(session.settingsFile(), QSettings::IniFormat);
    EXPECT_FALSE(settings.contains("shortcuts"));
    expectAreaKeyWorks();
}

TEST_F(SettingsE2E, OpenSettingsWithAPageOpensOneWindowOnIt) {
    launch();
    ASSERT_EQ(session.sendUrl("vistrel://open-settings?page=library").exitCode, 0);
    const auto shown = session.waitForEvent("settings-shown", 10000);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->value("page"), "library");
    ASSERT_TRUE(session.waitForEvent("window-opened", 10000, [](const QJsonObject& e) {
        return e.value("window") == "settings";
    }));
    ASSERT_EQ(session.sendUrl("vistrel://open-settings?page=library").exitCode, 0);
    ASSERT_TRUE(session.waitForEvent("settings-shown", 10000, {}, 1));
    int windows = 0;
    for (const QJsonObject& e : session.events("window-opened"))
        windows += e.value("window") == "settings";
    EXPECT_EQ(windows, 1);
}
