// The tray application under Xvfb with openbox and trayer: first launch, single instance,
// URL and file delivery.
#include "history/HistoryIndexFile.h"
#include "support/E2ESession.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSettings>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

class StartupE2E : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(session.ok()) << session.error().toStdString(); }

    void launch(const QStringList& args = {}) {
        ASSERT_TRUE(session.launch(args)) << session.appOutput().toStdString();
    }

    auto hasField(const char* key, const QString& value) {
        return [key, value](const QJsonObject& e) { return e.value(key).toString() == value; };
    }

    E2ESession session;
};

TEST_F(StartupE2E, FirstLaunchShowsTheTrayItemAndWritesNoRegisteredDefault) {
    launch();
    EXPECT_TRUE(session.events("launched").first().value("tray").toBool());

    const QFileInfo history(session.dataHome() + "/Vistrel/History");
    EXPECT_TRUE(history.isDir());
    EXPECT_EQ(history.permissions() & 0x0077, 0) << "library folder open to others";

    session.quitApp();
    // Registering keeps defaults in memory only: the settings file (if any) holds none.
    QSettings stored(session.settingsFile(), QSettings::IniFormat);
    for (const char* key :
         {"saveDirectory", "imageFormat", "afterCaptureShowOverlay", "playSound",
          "selfTimerSeconds", "overlaySide", "historyRetentionDays", "annotateLineWidth",
          "windowBackground", "windowBackgroundPadding", "aiAutoTitles", "translateTarget"})
        EXPECT_FALSE(stored.contains(key)) << key;
}

TEST_F(StartupE2E, SecondLaunchWithoutArgumentsAsksTheInstanceToReopen) {
    launch();
    // Every launch hands its request over and exits; how fast is measured in
    // bench/SecondLaunchBench.
    for (int i = 0; i < 3; ++i) {
        const auto second = session.runVistrel({});
        ASSERT_TRUE(second.finished);
        EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
        const auto reopen = session.waitForEvent("reopen", 5000, {}, i);
        ASSERT_TRUE(reopen.has_value());
        // The first reopen finds no window and opens settings; later ones find it shown.
        EXPECT_EQ(reopen->value("hasVisibleWindows").toBool(), i > 0) << i;
    }
    EXPECT_TRUE(session.appRunning());
    EXPECT_EQ(session.events("launched").size(), 1);
}

TEST_F(StartupE2E, ForwardedUrlsPerformTheirActionsCaseSensitively) {
    launch();
    for (const char* url :
         {"vistrel://capture-area", "vistrel://record-g-i-f", "vistrel://Capture-Area",
          "vistrel://captureArea", "vistrel://open-settings?page=private-words"}) {
        const auto sent = session.sendUrl(url);
        EXPECT_EQ(sent.exitCode, 0) << url;
    }
    ASSERT_TRUE(session.waitForEvent("url", 5000, hasField("host", "open-settings")));
    QStringList performed;
    for (const QJsonObject& e : session.events("perform"))
        performed << e.value("action").toString();
    EXPECT_EQ(performed, QStringList({"captureArea", "recordGIF"}));

    // The log names the command, never the query or path.
    QFile log(session.logPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_FALSE(log.readAll().contains("private-words"));
}

TEST_F(StartupE2E, FilesAndUrlsOfTheFirstLaunchArriveAfterLaunching) {
    launch({session.root() + "/shot.png", "vistrel://measure"});
    EXPECT_TRUE(session.waitForEvent("open-file").has_value());
    EXPECT_TRUE(session.waitForEvent("perform", 5000, hasField("action", "measure")));

    // A relative file from a second launch travels as a file URL, not as text.
    const auto second = session.runVistrel({"relative.png"});
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(session.waitForEvent("open-file", 5000, {}, 1).has_value());
}

TEST_F(StartupE2E, XdgOpenReachesTheRunningInstance) {
    launch();
    const auto installed = session.installDesktopEntry();
    ASSERT_EQ(installed.exitCode, 0) << installed.err.toStdString();
    QFile entry(session.dataHome() + "/applications/vistrel.desktop");
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray text = entry.readAll();
    EXPECT_TRUE(text.contains("MimeType=x-scheme-handler/vistrel;"));
    EXPECT_TRUE(text.contains(" %U"));

    const auto opened = session.run("xdg-open", {"vistrel://capture-area"}, 15000);
    EXPECT_EQ(opened.exitCode, 0) << opened.err.toStdString();
    EXPECT_TRUE(session.waitForEvent("perform", 10000, hasField("action", "captureArea")));
    EXPECT_EQ(session.events("launched").size(), 1);
}

// The README's first command: with every package present and the build up to date, its
// setup and build steps change nothing, and it must start the application that was built and
// leave a desktop entry whose Exec is that executable.
TEST_F(StartupE2E, TheRunScriptStartsTheBuiltApplicationAndInstallsItsEntry) {
    const QString binary = QFileInfo(E2ESession::binary()).canonicalFilePath();
    const QString buildDir = QFileInfo(binary).dir().absolutePath() + "/..";
    QProcessEnvironment env = session.environment();
    env.insert("VISTREL_BUILD_DIR", QDir(buildDir).canonicalPath());
    ChildProcess run;
    ASSERT_TRUE(run.start("bash", {TestPaths::sourceDir() + "/../scripts/run.sh"}, env,
                          session.root() + "/run.log"));
    ASSERT_TRUE(session.waitForEvent("launched", 120000).has_value())
        << "run.sh exited " << run.exitCode() << ": " << [&] {
               QFile log(session.root() + "/run.log");
               log.open(QIODevice::ReadOnly);
               return log.readAll().toStdString();
           }();

    QFile entry(session.dataHome() + "/applications/vistrel.desktop");
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    QString exec;
    for (const QByteArray& line : entry.readAll().split('\n')) {
        if (line.startsWith("Exec="))
            exec = QString::fromUtf8(line.mid(5)).section(' ', 0, 0);
    }
    EXPECT_EQ(QFileInfo(exec).canonicalFilePath(), binary);
    EXPECT_TRUE(QFileInfo(exec).isExecutable()) << exec.toStdString();
    run.stop(3000);
}

TEST_F(StartupE2E, AModeFlagWithoutItsFolderStartsTheApplication) {
    launch({"--video-test"});
    EXPECT_TRUE(session.appRunning());
}

TEST_F(StartupE2E, TwoLaunchesAtOnceLeaveOneInstance) {
    ASSERT_TRUE(session.startApp());
    ChildProcess other;
    ASSERT_TRUE(other.start(E2ESession::binary(), {}, session.environment()));
    // Whichever came second hands a "reopen" to the other and ends. The bounds below only
    // end a failing run: two launches on a busy machine take what they take.
    ASSERT_TRUE(session.waitForEvent("reopen", 60000).has_value());
    QElapsedTimer clock;
    clock.start();
    while (session.appRunning() && other.running() && clock.elapsed() < 60000)
        QThread::msleep(20);
    EXPECT_NE(session.appRunning(), other.running());
    if (!other.running())
        EXPECT_EQ(other.exitCode(), 0);
    else
        EXPECT_EQ(session.waitForAppExit(100), 0);
    // The one left finishes launching, once (it may be the other process: its lines are
    // read from the log directly).
    clock.restart();
    while (session.events("launched").isEmpty() && clock.elapsed() < 60000)
        QThread::msleep(20);
    EXPECT_EQ(session.events("launched").size(), 1);
}

TEST_F(StartupE2E, TerminationEndsCleanlyWithTheLibrarySaved) {
    launch();
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = session.root() + "/import.png";
    ASSERT_TRUE(image.save(path, "PNG"));
    const QString file = QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
    ASSERT_EQ(session.sendUrl("vistrel://add-quick-access-overlay?filepath=" + file).exitCode, 0);
    ASSERT_TRUE(session.waitForEvent("card-shown", 10000).has_value());

    // The session ending: the application quits through its event loop, not by the signal.
    EXPECT_EQ(session.terminateApp(10000), 0);
    const QList<HistoryItem> items =
        HistoryIndexFile(session.dataHome() + "/Vistrel/History/index.json").read();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].kind, CaptureKind::imported);
}

} // namespace
