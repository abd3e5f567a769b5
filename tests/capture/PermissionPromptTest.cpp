/*
 * Checks how the app asks for screen capture access and how it restarts itself afterwards. The
 * first tests use in-memory defaults to follow what request() remembers, then compare the alert's
 * texts and buttons. The later ones build real files in temporary folders and run or refuse them,
 * so they need a POSIX shell and working execute bits.
 */
#include "capture/selection/PermissionPrompt.h"
#include "capture/core/CaptureService.h"
#include "core/Defaults.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(PermissionPrompt, RequestCountsTheFirstAskPerCodeIdentity) {
    const std::unique_ptr<Defaults> defaults = Defaults::inMemory();
    EXPECT_TRUE(PermissionPrompt::request(*defaults));
    // What is stored is the identity itself rather than a flag, which is how a later request can
    // tell this build from another.
    EXPECT_EQ(defaults->string("screenCaptureRequestedFor"), CaptureService::codeIdentity());
    EXPECT_FALSE(PermissionPrompt::request(*defaults));

    // A rebuilt executable has another identity: asked for the first time again.
    defaults->setString("screenCaptureRequestedFor", "an earlier build");
    EXPECT_TRUE(PermissionPrompt::request(*defaults));
    EXPECT_FALSE(PermissionPrompt::request(*defaults));

    // The earlier marker alone counts as asked for this build.
    const std::unique_ptr<Defaults> earlier = Defaults::inMemory();
    earlier->setBool("requestedScreenCapture", true);
    // No identity was stored here, so the refusal can only come from the boolean.
    EXPECT_FALSE(PermissionPrompt::request(*earlier));
}

TEST(PermissionPrompt, AlertKeepsItsTitleAndButtons) {
    const auto alert = PermissionPrompt::makeAlert();
    EXPECT_EQ(alert->text(), "Vistrel needs Screen Recording access");
    EXPECT_TRUE(alert->informativeText().contains("X11"));
    QStringList titles;
    for (QAbstractButton* button : alert->buttons())
        titles << button->text();
    QStringList expected{"Reopen App", "Later"};
    // The settings button exists only where the desktop has a settings program.
    if (!PermissionPrompt::settingsProgram().isEmpty())
        expected.prepend("Open System Settings");
    // The order of buttons in a message box varies with the platform's style, so both lists are
    // sorted before they are compared.
    titles.sort();
    expected.sort();
    EXPECT_EQ(titles, expected);
}

TEST(PermissionPrompt, RelaunchPassesThePathAsAnArgumentNotAsShellText) {
    // An executable whose path means something to a shell: spaces, quotes, $(…), ;.
    QTemporaryDir dir;
    const QString folder = dir.path() + "/it's a \"dir\" $(touch injected); `touch injected2`";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + "/vistrel";
    const QString marker = dir.path() + "/started";
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(("#!/bin/sh\ntouch '" + marker + "'\n").toUtf8());
    // Linux refuses to execute a file that is still open for writing, so the script must be closed
    // before it runs.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const PermissionPrompt::Command command = PermissionPrompt::relaunchCommand(program);
    EXPECT_EQ(command.arguments.last(), program);
    QProcess child;
    // The touch commands in the folder name use relative paths, so a shell that expanded them
    // would leave its files here, where the last two checks look.
    child.setWorkingDirectory(dir.path());
    child.start(command.program, command.arguments);
    ASSERT_TRUE(child.waitForFinished(5000));
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_FALSE(QFile::exists(dir.path() + "/injected"));
    EXPECT_FALSE(QFile::exists(dir.path() + "/injected2"));
}

TEST(PermissionPrompt, RelaunchStartsNothingWithoutAnExecutable) {
    QTemporaryDir dir;
    EXPECT_FALSE(PermissionPrompt::startRelaunch(dir.path() + "/missing"));
    QFile plain(dir.path() + "/not-executable");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // This file exists but lacks the execute bit, so existence alone is not enough.
    EXPECT_FALSE(PermissionPrompt::startRelaunch(plain.fileName()));
    // The accepted case keeps a function that refused everything from passing.
    EXPECT_TRUE(PermissionPrompt::startRelaunch("/bin/true"));
}
