/*
 * Checks the shell command that links the command-line tool into the user's home, by running it in
 * a real shell. Each path is turned into a command, parsed without execution, then run twice in an
 * empty temporary home. The first run must leave exactly one link with the unchanged path as its
 * target, and the second must fail and leave that link alone.
 */
#include "settings/InstallCommand.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
struct ShellRun {
    int exitCode = -1;
    QString err;
};

// Home and working folder are the same temporary folder. If part of a path ran as a command,
// "touch X" would leave its file where filesUnder finds it.
ShellRun sh(const QStringList& args, const QString& home) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(home);
    p.start("sh", args);
    p.waitForFinished(10000);
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError())};
}

// Lists everything below the root as sorted relative paths. The Hidden flag is needed for
// ".local", and the System flag for links whose target does not exist, as with the tool paths used
// here.
QStringList filesUnder(const QString& root) {
    QStringList found;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(root).relativeFilePath(it.next());
    found.sort();
    return found;
}
} // namespace

TEST(InstallCommandTest, TheToolPathReachesLnAsItIsAndNothingElseRuns) {
    const QStringList paths = {
        "/opt/My Apps/vtl",          "/opt/it's/vtl", "/opt/$(touch X)/vtl", "/opt/`touch X`/vtl",
        "/opt/a' ; touch X ; '/vtl",
    };
    for (const QString& path : paths) {
        const std::optional<QString> command = InstallCommand::text(path);
        ASSERT_TRUE(command.has_value()) << path.toStdString();
        QTemporaryDir home;
        // With -n the shell checks the syntax and runs nothing, so a quoting mistake shows up
        // before the command has any effect.
        const ShellRun check = sh({"-n", "-c", *command}, home.path());
        EXPECT_EQ(check.exitCode, 0) << check.err.toStdString();

        const ShellRun first = sh({"-c", *command}, home.path());
        EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
        // The complete list is compared: the command creates the missing folders and the link, and
        // a stray "X" would make it fail.
        EXPECT_EQ(filesUnder(home.path()), QStringList({".local", ".local/bin", ".local/bin/vtl"}))
            << path.toStdString();
        const QString link = home.path() + "/.local/bin/vtl";
        // The quotes and substitutions must arrive as plain characters. In "/opt/a' ; touch X ;
        // '/vtl" the first quote would end a simply quoted string and let the middle run.
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), path) << path.toStdString();

        const ShellRun second = sh({"-c", *command}, home.path());
        EXPECT_NE(second.exitCode, 0) << "a second run replaces nothing";
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), path);
    }
}

TEST(InstallCommandTest, AControlCharacterGivesNoCommand) {
    // Newline, tab, escape and delete. Each one yields no command at all rather than a quoted or
    // shortened path.
    for (const char* path :
         {"/opt/a\nb/vtl", "/opt/a\tb/vtl", "/opt/a\x1b[2Jb/vtl", "/opt/\x7f/vtl"})
        EXPECT_EQ(InstallCommand::text(QString::fromLatin1(path)), std::nullopt);
}
