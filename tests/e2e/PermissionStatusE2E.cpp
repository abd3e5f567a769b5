// The permission status on a real session: what the X server, the sound server and the
// device nodes offer, followed while it changes, and the diagnostics report that reads the
// same checks.
#include "support/DriverProcess.h"
#include "support/E2ESession.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// The value of `name=` in a driver line.
QString field(const QString& line, const QString& name) {
    // A line holds name=value fields parted by spaces: in one with "mic=restricted camera=...",
    // the name mic gives restricted.
    const QString key = name + "=";
    const qsizetype at = line.indexOf(key);
    if (at < 0)
        return {};
    // The problem's text has spaces itself, so it takes the rest of the line and has to be the
    // last field; cutting at a space would leave only "Vistrel" of the sentence tested below.
    if (name == "problem")
        return line.mid(at + key.size());
    return line.mid(at + key.size()).section(' ', 0, 0);
}

QJsonObject readReport(const E2ESession& session) {
    const QString path = session.dataHome() + "/Vistrel/diagnostics.json";
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(path) && timer.elapsed() < 60000)
        QThread::msleep(50);
    QFile file(path);
    // No file within 60 s gives an empty object, as does text that is not a JSON object; the
    // caller tests for that.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

TEST(PermissionStatusE2E, FollowsANewMicrophoneAndAgreesWithTheDiagnostics) {
    E2EOptions options;
    options.audio = true;
    options.trayHost = false;
    E2ESession session(options);
    ASSERT_TRUE(session.ok()) << session.error().toStdString();

    // One driver runs through the whole test, so its later line shows a change noticed while
    // running and not the result of a fresh start.
    DriverProcess driver("PermissionDriver", {}, session.environment());
    ASSERT_TRUE(driver.started());
    const QString first = driver.line("mic=");
    ASSERT_FALSE(first.isEmpty()) << driver.output().toStdString();
    EXPECT_EQ(field(first, "screen"), "1") << first.toStdString();
    EXPECT_EQ(field(first, "accessibility"), "1") << "Xvfb offers XTEST and XInput 2";
    EXPECT_EQ(field(first, "mic"), "restricted") << "a sink's monitor is no microphone";
    EXPECT_EQ(field(first, "problem"), "");

    // A microphone that appears is found by the running status at one of its next polls.
    const auto loaded = session.run("pactl", {"load-module", "module-null-source"});
    ASSERT_EQ(loaded.exitCode, 0) << loaded.err.toStdString();
    // Asking for the value too keeps the first line, with mic=restricted, from matching.
    const QString found = driver.line("mic=authorized", 30000);
    ASSERT_FALSE(found.isEmpty()) << driver.output().toStdString();

    // The application's report reads the same checks.
    ASSERT_TRUE(session.launch()) << session.appOutput().toStdString();
    const auto sent = session.sendUrl("vistrel://diagnostics");
    ASSERT_EQ(sent.exitCode, 0) << sent.err.toStdString();
    const QJsonObject report = readReport(session);
    ASSERT_FALSE(report.isEmpty()) << "no report";
    EXPECT_EQ(report.value("screenRecording").toString(), "granted");
    EXPECT_EQ(report.value("accessibility").toString(), "granted");
    EXPECT_EQ(report.value("microphone").toString(), "granted");
    // Whether a camera exists depends on the machine, so the driver's word sets the expectation:
    // authorized becomes granted, and a word such as restricted must appear unchanged.
    const QString camera = field(found, "camera");
    EXPECT_EQ(report.value("camera").toString(), camera == "authorized" ? "granted" : camera)
        << found.toStdString();
}

TEST(PermissionStatusE2E, WithoutADisplayTheScreenIsMissingAndSaysWhy) {
    E2EOptions options;
    options.display = false;
    E2ESession session(options);
    ASSERT_TRUE(session.ok()) << session.error().toStdString();
    DriverProcess driver("PermissionDriver", {}, session.environment());
    ASSERT_TRUE(driver.started());
    // Only the driver runs here; it has to start and print its line even with no X server.
    const QString line = driver.line("mic=");
    ASSERT_FALSE(line.isEmpty()) << driver.output().toStdString();
    EXPECT_EQ(field(line, "screen"), "0");
    // XTEST and XInput 2 belong to the X server, so without one this is missing too.
    EXPECT_EQ(field(line, "accessibility"), "0");
    EXPECT_EQ(field(line, "problem"), "Vistrel needs an X11 display, and DISPLAY is not set.");
}
