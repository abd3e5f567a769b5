// Hot key to PNG file: the running application with "afterCaptureSave" on, a full-screen
// hot key pressed with xdotool, timed until the new PNG is complete in the save folder;
// against `scrot <file>` on the same 1920×1080 Xvfb in the same run. xdotool's own start
// counts against the application. Median of several runs; the last line is the ratio.
#include "support/E2ESession.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// A PNG is complete once its last chunk, IEND, is on disk.
bool completePng(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 12)
        return false;
    file.seek(file.size() - 8);
    return file.read(4) == "IEND";
}

std::optional<double> medianMs(int runs, int pauseMs, const std::function<bool()>& once) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QThread::msleep(pauseMs);
        QElapsedTimer timer;
        timer.start();
        if (!once())
            return std::nullopt;
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    E2EOptions options;
    options.screen = QSize(1920, 1080);
    options.trayHost = false;
    E2ESession session(options);
    if (!session.ok()) {
        std::printf("no display: %s\n", qPrintable(session.error()));
        return 1;
    }
    const QString ours = session.root() + "/ours", theirs = session.root() + "/scrot";
    QDir().mkpath(ours);
    QDir().mkpath(theirs);
    QDir().mkpath(QFileInfo(session.settingsFile()).path());
    {
        QSettings settings(session.settingsFile(), QSettings::IniFormat);
        settings.setValue("afterCaptureSave", true);
        settings.setValue("afterCaptureShowOverlay", false);
        settings.setValue("playSound", false);
        settings.setValue("saveDirectory", ours);
    }
    if (!session.launch()) {
        std::printf("the application did not start\n%s\n", qPrintable(session.appOutput()));
        return 1;
    }
    QThread::msleep(1500); // start-up work (text engines, library) out of the way

    const int runs = 15;
    const auto hotKeyToFile = [&] {
        const int before = int(QDir(ours).entryList(QDir::Files).size());
        QProcess press;
        press.setProcessEnvironment(session.environment());
        press.start("xdotool", {"key", "ctrl+alt+shift+3"});
        QElapsedTimer limit;
        limit.start();
        while (limit.elapsed() < 10000) {
            const QStringList files = QDir(ours).entryList(QDir::Files, QDir::Time);
            if (files.size() > before && completePng(ours + "/" + files.front())) {
                press.waitForFinished(2000);
                return true;
            }
            QThread::usleep(500);
        }
        return false;
    };
    int n = 0;
    const auto scrot = [&] {
        QProcess p;
        p.setProcessEnvironment(session.environment());
        p.start("scrot", {"-o", theirs + QString("/s%1.png").arg(n++)});
        return p.waitForFinished(10000) && p.exitCode() == 0;
    };

    // Runs of ours wait until the previous "Saved" message has gone: a message on screen
    // is one of our windows, which a grab must take off the screen first.
    const auto app_ms = medianMs(runs, 2200, hotKeyToFile);
    const auto scrot_ms = medianMs(runs, 300, scrot);
    if (!app_ms || !scrot_ms) {
        std::printf("a run failed (application %s, scrot %s)\n", app_ms ? "ok" : "failed",
                    scrot_ms ? "ok" : "failed");
        return 1;
    }
    // Inside the application: from the hot key's action to the "Saved" message.
    std::vector<double> inside;
    const auto performed = session.events("perform");
    const auto saved = session.events("hud");
    for (qsizetype i = 0; i < std::min(performed.size(), saved.size()); ++i)
        inside.push_back(saved[i].value("t").toDouble() - performed[i].value("t").toDouble());
    std::vector<double> captured;
    const auto flows = session.events("capture-flow");
    qsizetype k = 0;
    for (const auto& e : flows)
        if (e.value("state") == "ended" && k < performed.size())
            captured.push_back(e.value("t").toDouble() - performed[k++].value("t").toDouble());
    std::sort(captured.begin(), captured.end());
    if (!captured.empty())
        std::printf("capture %.0f ms\n", captured[captured.size() / 2]);
    std::sort(inside.begin(), inside.end());
    if (!inside.empty())
        std::printf("inside the application: action to \"Saved\" %.0f ms (median)\n",
                    inside[inside.size() / 2]);
    std::printf("1920x1080 full screen to PNG: hot key %.1f ms, scrot %.1f ms (median of %d)\n",
                *app_ms, *scrot_ms, runs);
    std::printf("ratio %.2f\n", *app_ms / *scrot_ms);
    return 0;
}
