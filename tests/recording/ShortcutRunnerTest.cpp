// The recording shortcuts: which names stand for a script, and a run of a script in its own
// process group that is stopped, with everything it started, when it lasts too long.
#include "recording/session/ShortcutRunner.h"
#include "platform/session/Processes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

bool waitFor(const QFuture<void>& future, int timeoutMs) {
    return QTest::qWaitFor([&] { return future.isFinished(); }, timeoutMs);
}

// Writes an executable shell script.
QString script(const QString& path, const QString& body) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(("#!/bin/sh\n" + body + "\n").toUtf8());
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// True while the process of that id runs; a zombie has ended.
bool processAlive(const QString& pidText) {
    bool ok = false;
    const qint64 pid = pidText.trimmed().toLongLong(&ok);
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!ok || !stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && text.mid(close + 2, 1) != "Z";
}

TEST(ShortcutRunner, OnlyPlainNamesStandForAScript) {
    const QString folder = ShortcutRunner::folder();
    EXPECT_TRUE(folder.endsWith("/Vistrel/shortcuts"));
    const struct {
        const char* name;
        const char* script; // nullptr: nothing runs
    } cases[] = {
        {"", nullptr},
        {" \t ", nullptr},
        {"../x", nullptr},
        {"a/b", nullptr},
        {"/bin/sh", nullptr},
        {"-x", nullptr},
        {".hidden", nullptr},
        {"bell\x07", nullptr},
        {"line\nbreak", nullptr},
        {"Start Recording", "Start Recording"},
        {"  padded\t", "padded"},
        {"a..b", "a..b"},
    };
    for (const auto& c : cases) {
        const auto path = ShortcutRunner::scriptPath(QString::fromUtf8(c.name));
        if (!c.script)
            EXPECT_FALSE(path) << c.name;
        else
            EXPECT_EQ(path, QDir(folder).filePath(c.script)) << c.name;
    }
}

TEST(ShortcutRunner, RunsTheScriptAndIgnoresWhatCannotRun) {
    QDir().mkpath(ShortcutRunner::folder());
    const QString marker = QDir(ShortcutRunner::folder()).filePath("ran");
    script(QDir(ShortcutRunner::folder()).filePath("touch it"), "echo \"$#\" > \"" + marker + "\"");
    QFuture<void> run = ShortcutRunner::run("touch it");
    ASSERT_TRUE(waitFor(run, 5000));
    QFile ran(marker);
    ASSERT_TRUE(ran.open(QIODevice::ReadOnly));
    EXPECT_EQ(ran.readAll().trimmed(), "0") << "no arguments";

    // A missing script, a file that is not executable and a bad name end the wait at once.
    QFile plain(QDir(ShortcutRunner::folder()).filePath("plain"));
    plain.open(QIODevice::WriteOnly);
    plain.close();
    for (const char* name : {"missing", "plain", "../plain", "-x"}) {
        QElapsedTimer clock;
        clock.start();
        QFuture<void> nothing = ShortcutRunner::run(name);
        EXPECT_TRUE(waitFor(nothing, 2000)) << name;
        EXPECT_LT(clock.elapsed(), 1000) << name;
    }
}

TEST(ShortcutRunner, AScriptThatRunsTooLongIsStoppedWithItsGroup) {
    QTemporaryDir dir;
    const QString pids = dir.filePath("pids");
    // The script starts a child, then ignores SIGTERM and keeps going: only SIGKILL ends it.
    const QString path = script(dir.filePath("slow"), "sleep 30 &\necho $! > \"" + pids +
                                                          "\"\ntrap '' TERM\nwhile :; do sleep "
                                                          "0.05; done");
    QElapsedTimer clock;
    clock.start();
    QFuture<void> run = Processes::runInOwnGroup(path, 300, 300);
    ASSERT_TRUE(waitFor(run, 5000));
    EXPECT_GE(clock.elapsed(), 550) << "SIGTERM, then SIGKILL a moment later";
    EXPECT_LT(clock.elapsed(), 3000);
    QFile file(pids);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString child = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !processAlive(child); }, 2000))
        << "the script's child went with it";
}

} // namespace
