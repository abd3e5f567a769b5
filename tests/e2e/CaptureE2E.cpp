// The capture back end in the running application: the diagnostics report it writes on
// request.
#include "support/E2ESession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <gtest/gtest.h>

// Launches the application in a session of its own, asks for the diagnostics report by URL, waits
// for the JSON file in the data directory, and checks its keys and some values, one of them
// against a hash computed here.
TEST(CaptureE2E, DiagnosticsUrlWritesTheReport) {
    E2ESession session;
    ASSERT_TRUE(session.ok()) << session.error().toStdString();
    ASSERT_TRUE(session.launch()) << session.appOutput().toStdString();
    const QString path = session.dataHome() + "/Vistrel/diagnostics.json";
    ASSERT_FALSE(QFile::exists(path));

    const auto sent = session.sendUrl("vistrel://diagnostics");
    ASSERT_EQ(sent.exitCode, 0) << sent.err.toStdString();
    QElapsedTimer timer;
    timer.start();
    // The report is written by another process, so its arrival is polled; after 10 s the open
    // below fails with "no report".
    while (!QFile::exists(path) && timer.elapsed() < 10000)
        QThread::msleep(50);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no report";
    const QJsonObject report = QJsonDocument::fromJson(file.readAll()).object();

    // QJsonObject returns its keys sorted, so the expected list must stay alphabetical, and an
    // added or dropped key fails here.
    EXPECT_EQ(report.keys(), (QStringList{"accessibility", "camera", "codeIdentity", "date",
                                          "macOS", "microphone", "screenRecording", "version"}));
    EXPECT_EQ(report.value("screenRecording").toString(), "granted");
    EXPECT_TRUE(report.value("date").toString().endsWith("Z"));
    // The identity is the application's own executable, which `vistrel` starts.
    const QString app = QFileInfo(E2ESession::binary()).dir().filePath("vistrel-app");
    const auto sum = session.run("sha256sum", {app});
    EXPECT_EQ(report.value("codeIdentity").toString(),
              QString::fromLatin1(sum.out.split(' ').front()));
}
