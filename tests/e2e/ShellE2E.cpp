// The shell of the running application under Xvfb with openbox and trayer: the tray icon,
// a vistrel:// action command and a status-menu row reaching the dispatcher.
#include "support/E2ESession.h"

#include <QThread>
#include <gtest/gtest.h>

namespace {

class ShellE2E : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.ok()) << session.error().toStdString();
        ASSERT_TRUE(session.launch()) << session.appOutput().toStdString();
    }

    static auto action(const QString& name) {
        return [name](const QJsonObject& e) { return e.value("action").toString() == name; };
    }

    E2ESession session;
};

TEST_F(ShellE2E, ActionUrlReachesPerformAndItsSubsystem) {
    ASSERT_EQ(session.sendUrl("vistrel://open-history").exitCode, 0);
    EXPECT_TRUE(session.waitForEvent("perform", 5000, action("openHistory")));
    EXPECT_TRUE(session.waitForEvent("window-opened", 5000, [](const QJsonObject& e) {
        return e.value("window").toString() == "library";
    }));
}

TEST_F(ShellE2E, TrayIconOpensTheStatusMenuWhoseRowsPerformLater) {
    const auto item = session.waitForEvent("status-item", 15000);
    ASSERT_TRUE(item.has_value());
    ASSERT_TRUE(item->value("visible").toBool());
    const int width = item->value("width").toInt();
    ASSERT_GT(width, 0) << "the tray host did not embed the icon";
    const int x = item->value("x").toInt() + width / 2;
    const int y = item->value("y").toInt() + item->value("height").toInt() / 2;

    // A left click opens the status menu, rebuilt as it opens.
    session.xdotool({"mousemove", QString::number(x), QString::number(y)});
    session.xdotool({"click", "1"});
    const auto menu = session.waitForEvent("status-menu", 5000);
    ASSERT_TRUE(menu.has_value());
    EXPECT_GE(menu->value("items").toInt(), 30);

    // The first row is "All-In-One"; it runs once the menu has closed, 0.15 s later. The
    // keys go to the menu once it holds the keyboard.
    ASSERT_TRUE(session.waitForInputHeld());
    session.xdotool({"key", "Down"});
    session.xdotool({"key", "Return"});
    const auto chosen = session.waitForEvent("menu-action", 5000, action("allInOne"));
    ASSERT_TRUE(chosen.has_value());
    const auto performed = session.waitForEvent("perform", 5000, action("allInOne"));
    ASSERT_TRUE(performed.has_value());
    EXPECT_GE(performed->value("t").toInteger() - chosen->value("t").toInteger(), 145);
    EXPECT_TRUE(session.waitForEvent("capture-request", 5000, [](const QJsonObject& e) {
        return e.value("entry").toString() == "allInOne";
    }));
}

} // namespace
