// The welcome guide as a new user meets it: it opens once at the first launch, closing it
// through the window manager marks it seen, the next launch shows nothing, and the
// "onboarding" command opens it again, once however often it is sent.
#include "support/E2ESession.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QThread>
#include <gtest/gtest.h>

namespace {

bool isOnboarding(const QJsonObject& event) {
    return event.value("window") == "onboarding";
}

E2EOptions firstRun() {
    E2EOptions options;
    options.firstRun = true;
    return options;
}

// Visible windows named exactly "Welcome to Vistrel", once that many are mapped (or what there
// is after the timeout).
QStringList guideWindows(const E2ESession& session, int expected, int timeoutMs = 5000) {
    QElapsedTimer clock;
    clock.start();
    QStringList ids;
    do {
        const auto found =
            session.xdotool({"search", "--onlyvisible", "--name", "^Welcome to Vistrel$"});
        ids = QString::fromUtf8(found.out).split('\n', Qt::SkipEmptyParts);
        if (ids.size() == expected)
            break;
        QThread::msleep(100);
    } while (clock.elapsed() < timeoutMs);
    return ids;
}

int openedGuides(const E2ESession& session) {
    int n = 0;
    for (const QJsonObject& e : session.events("window-opened"))
        n += isOnboarding(e);
    return n;
}

} // namespace

TEST(OnboardingE2E, OpensAtFirstLaunchAndClosingItMarksItSeen) {
    E2ESession session(firstRun());
    ASSERT_TRUE(session.ok()) << session.error().toStdString();
    ASSERT_TRUE(session.launch()) << session.appOutput().toStdString();
    ASSERT_TRUE(session.waitForEvent("window-opened", 5000, isOnboarding));
    EXPECT_EQ(guideWindows(session, 1).size(), 1);

    ASSERT_EQ(session.run("wmctrl", {"-c", "Welcome to Vistrel"}).exitCode, 0);
    ASSERT_TRUE(session.waitForEvent("window-closed", 5000, isOnboarding));
    {
        QSettings settings(session.settingsFile(), QSettings::IniFormat);
        EXPECT_EQ(settings.value("onboardingCompleted").toString(), "true");
    }
    EXPECT_EQ(guideWindows(session, 0).size(), 0);

    // The next launch shows neither the guide nor the screen-access prompt.
    session.quitApp();
    // The guide opens, if at all, before the launch is logged.
    ASSERT_TRUE(session.launch()) << session.appOutput().toStdString();
    EXPECT_EQ(openedGuides(session), 1);
    const auto listed = session.run("wmctrl", {"-l"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    EXPECT_FALSE(QString::fromUtf8(listed.out).contains("Vistrel"))
        << "a window of the application is open:\n"
        << listed.out.toStdString();
}

TEST(OnboardingE2E, TheCommandTwiceOpensOneWindow) {
    // A user who has seen the guide asks for it again.
    E2ESession session;
    ASSERT_TRUE(session.ok()) << session.error().toStdString();
    ASSERT_TRUE(session.launch()) << session.appOutput().toStdString();
    EXPECT_EQ(openedGuides(session), 0);

    for (int i = 0; i < 2; ++i) {
        const auto sent = session.sendUrl("vistrel://onboarding");
        ASSERT_EQ(sent.exitCode, 0) << sent.err.toStdString();
    }
    ASSERT_TRUE(session.waitForEvent("window-opened", 30000, isOnboarding));
    // Commands are handled in the order they came: once a later one answered, both
    // requests for the guide were handled.
    ASSERT_TRUE(session.sendUrl("vistrel://search?request=e2e-onboarding-after").exitCode == 0);
    ASSERT_TRUE(session.waitForAnswer("e2e-onboarding-after", 30000));
    EXPECT_EQ(guideWindows(session, 1).size(), 1);
    EXPECT_EQ(openedGuides(session), 1);
}
