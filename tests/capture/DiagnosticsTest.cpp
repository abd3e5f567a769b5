/*
 * Has Diagnostics::write produce a report from the permission checks of a live X server, then
 * reads the file back from disk. One report serves the checks of keys, values, executable hash and
 * mode bits, so they all depend on the first write having finished. A second write at the end
 * covers replacement.
 */
#include "shell/Diagnostics.h"
#include "CaptureTestSupport.h"
#include "shell/DisplayServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <sys/stat.h>

TEST(Diagnostics, WritesTheEightSortedKeysPrivatelyAndAtomically) {
    REQUIRE_X_SERVER();
    DisplayServices server;
    const PermissionChecks checks = PermissionChecks::system(server.capture(), server.connection());
    ASSERT_TRUE(awaitResult(Diagnostics::write(checks)));
    const QString path = Diagnostics::reportPath();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    const QJsonObject report = QJsonDocument::fromJson(text).object();

    const QStringList keys{"accessibility", "camera",     "codeIdentity",    "date",
                           "macOS",         "microphone", "screenRecording", "version"};
    // QJsonObject returns its keys sorted whatever the file holds, so this proves the exact set of
    // keys and says nothing about their order on disk.
    EXPECT_EQ(report.keys(), keys);
    // Sorted in the file itself, not only in the parsed object.
    qsizetype last = -1;
    for (const QString& key : keys) {
        // A missing key gives -1, which fails even for the first key because last starts at -1.
        const qsizetype at = text.indexOf("\"" + key.toUtf8() + "\"");
        EXPECT_GT(at, last) << key.toStdString();
        last = at;
    }
    for (const QString& key : keys)
        EXPECT_TRUE(report.value(key).isString()) << key.toStdString();
    EXPECT_EQ(report.value("screenRecording").toString(), "granted");
    EXPECT_EQ(report.value("accessibility").toString(), "granted"); // Xvfb offers XTEST
    EXPECT_TRUE(report.value("date").toString().endsWith("Z"));
    EXPECT_FALSE(report.value("macOS").toString().isEmpty());

    QProcess sum;
    // The path names this process by number, since /proc/self would mean sha256sum itself.
    sum.start("sha256sum",
              {"/proc/" + QString::number(QCoreApplication::applicationPid()) + "/exe"});
    ASSERT_TRUE(sum.waitForFinished());
    EXPECT_EQ(report.value("codeIdentity").toString(),
              QString::fromLatin1(sum.readAllStandardOutput().split(' ').front()));

    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask drops the file type bits and leaves read and write for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A second report replaces the first and leaves no temporary file behind.
    ASSERT_TRUE(awaitResult(Diagnostics::write(checks)));
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files), QStringList{"diagnostics.json"});
}
