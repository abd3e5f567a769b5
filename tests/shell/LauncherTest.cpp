// The `vistrel` command against an instance listening in this test's private runtime
// folder: what it hands over must arrive exactly as the application itself would send it.
#include "platform/session/SingleInstance.h"
#include "settings/InstallCommand.h"
#include "shell/CommandLineOptions.h"
#include "support/TestPaths.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Launch {
    int exitCode = -1;
    QString err;
};

// Runs `vistrel` while this thread's event loop keeps the instance answering.
Launch runLauncher(const QStringList& args) {
    QProcess process;
    process.start(TestPaths::binary(), args);
    Launch result;
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitCode();
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

} // namespace

TEST(Launcher, HandsUrlsAndReopensToTheRunningInstanceUnchanged) {
    SingleInstance instance;
    ASSERT_TRUE(instance.lockStartup());
    QString error;
    ASSERT_TRUE(instance.listen(&error)) << error.toStdString();
    QSignalSpy urls(&instance, &SingleInstance::urlsReceived);
    QSignalSpy reopens(&instance, &SingleInstance::reopenRequested);

    // Quotes, backslashes, control characters and several URLs survive the hand-over.
    const QStringList sent = {"vistrel://capture-area", R"(vistrel://search?q="a\b"&x=%00)",
                              QString("x-y.z+1:\t\x01")};
    EXPECT_EQ(runLauncher(sent).exitCode, 0);
    ASSERT_TRUE(urls.count() == 1 || urls.wait(5000));
    EXPECT_EQ(urls.at(0).at(0).toStringList(), sent);

    EXPECT_EQ(runLauncher({}).exitCode, 0);
    EXPECT_TRUE(reopens.count() == 1 || reopens.wait(5000));
}

TEST(Launcher, AnInstanceThatNeverAnswersIsReportedNotWaitedOnForever) {
    // A listener that accepts and never answers, where the instance would be.
    QLocalServer silent;
    silent.setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(SingleInstance::socketPath());
    ASSERT_TRUE(silent.listen(SingleInstance::socketPath()));
    QElapsedTimer timer;
    timer.start();
    const Launch launch = runLauncher({"vistrel://capture-area"});
    EXPECT_EQ(launch.exitCode, 1);
    EXPECT_EQ(launch.err, "Vistrel is running but does not answer.\n");
    EXPECT_LT(timer.elapsed(), 8000);
}

// The install command's `vtl` link reaches the launcher, and `vtl help` prints its usage.
TEST(Launcher, TheInstalledVtlLinkAnswersHelp) {
    QTemporaryDir home;
    const std::optional<QString> command = InstallCommand::text(TestPaths::binary());
    ASSERT_TRUE(command);
    QProcess install;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    install.setProcessEnvironment(environment);
    install.start("sh", {"-c", *command});
    ASSERT_TRUE(install.waitForFinished(10000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

    QProcess vtl;
    vtl.start(home.path() + "/.local/bin/vtl", {"help"});
    ASSERT_TRUE(vtl.waitForFinished(10000));
    EXPECT_EQ(vtl.exitCode(), 0) << vtl.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromLocal8Bit(vtl.readAllStandardOutput()), CommandLineOptions::usage());
}
