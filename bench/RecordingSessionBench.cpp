// What a user waits for around one 1080p recording of the whole screen (30 frames a second,
// no countdown, an animated window on screen), in one run on one Xvfb: from Return in the
// setup bar to the first frame written, and from stop to the playable file in the library,
// ours (the whole session: overlays, recorder start, join, cursor track, library item)
// against `ffmpeg -f x11grab` + libx264 (from launch to its first encoded frame, and from
// "q" to its exit with a finished file). The last line is the ratio of the sums.
//   RecordingSessionBench [seconds recorded, default 60]
#include "core/Defaults.h"
#include "core/Prefs.h"
#include "history/HistoryStore.h"
#include "platform/hotkeys/KeyboardLayout.h"
#include "recording/WholeScreenSession.h"
#include "recording/core/RecPrefs.h"
#include "recording/session/RecordingController.h"
#include "recording/session/RecordingSetupModel.h"
#include "recording/session/RecordingSetupPanel.h"
#include "support/E2ESession.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <cstdio>

namespace {

bool spinUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    return true;
}

struct Figures {
    double startMs = -1; // Return (launch) to the first frame written
    double stopMs = -1;  // stop ("q") to a playable file
};

Figures ours(const QString& folder, double seconds) {
    const std::unique_ptr<Defaults> settings = Defaults::inMemory();
    Defaults& defaults = *settings;
    Prefs::registerDefaults(defaults);
    RecPrefs::registerDefaults(defaults);
    defaults.setInteger("recCountdown", 0);
    defaults.setInteger("recFPS", 30);
    defaults.setBool("recClicks", false);
    defaults.setBool("recCamera", false);
    defaults.setBool("playSound", false);

    HistoryStore store(folder, defaults);
    const std::unique_ptr<KeyboardLayout> layout = KeyboardLayout::fromServer();
    RecordingController::Environment env =
        WholeScreenSession::environment(store, defaults, layout.get());
    env.message = [](const QString&, const QString&, const QString&, double) {};
    RecordingController controller(env);

    Figures figures;
    controller.toggle(false);
    if (!spinUntil([&] { return controller.setupPanel() != nullptr; }, 10000))
        return figures;
    QElapsedTimer clock;
    clock.start();
    controller.setupPanel()->model()->onStart();
    // The session records from the recorder's first complete frame on.
    if (!spinUntil([&] { return controller.state() == RecordingController::State::recording; },
                   20000))
        return figures;
    figures.startMs = double(clock.nsecsElapsed()) / 1e6;
    spinUntil([] { return false; }, int(seconds * 1000));
    clock.restart();
    controller.stop();
    if (!spinUntil([&] { return controller.state() == RecordingController::State::idle; },
                   120000) ||
        store.items().isEmpty())
        return figures;
    figures.stopMs = double(clock.nsecsElapsed()) / 1e6;
    return figures;
}

Figures ffmpeg(const QString& display, double seconds, const QString& file) {
    Figures figures;
    QProcess p;
    QElapsedTimer clock;
    clock.start();
    p.start("ffmpeg",
            {"-v",        "error", "-y",          "-stats_period", "0.01",    "-progress",
             "pipe:1",    "-f",    "x11grab",     "-framerate",    "30",      "-video_size",
             "1920x1080", "-i",    display,       "-c:v",          "libx264", "-preset",
             "veryfast",  "-tune", "zerolatency", "-pix_fmt",      "yuv420p", file});
    if (!p.waitForStarted(10000))
        return figures;
    QByteArray progress;
    // The first progress report with a frame counted.
    while (clock.elapsed() < 20000) {
        p.waitForReadyRead(5);
        progress += p.readAllStandardOutput();
        const qsizetype at = progress.indexOf("frame=");
        if (at >= 0 && progress.mid(at + 6, 1) != "0") {
            figures.startMs = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
    }
    QElapsedTimer recording;
    recording.start();
    while (recording.elapsed() < qint64(seconds * 1000)) {
        p.waitForReadyRead(100);
        p.readAllStandardOutput();
    }
    clock.restart();
    p.write("q");
    p.closeWriteChannel();
    if (p.waitForFinished(120000) && p.exitCode() == 0 && QFileInfo(file).size() > 0)
        figures.stopMs = double(clock.nsecsElapsed()) / 1e6;
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::max(2.0, atof(argv[1])) : 60.0;
    E2EOptions options;
    options.screen = QSize(1920, 1080);
    options.windowManager = false;
    options.trayHost = false;
    E2ESession session(options);
    if (!session.ok()) {
        std::printf("no display: %s\n", qPrintable(session.error()));
        return 1;
    }
    qputenv("DISPLAY", session.display().toLocal8Bit());
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vistrel");
    QProcess animation;
    animation.start(TestPaths::driverDir() + "/driver_CaptureSourceDriver",
                    {"window", "0", "0", "1920", "1080", "#305070", "--animate"});
    animation.waitForReadyRead(10000);

    QTemporaryDir dir;
    const Figures mine = ours(dir.filePath("library"), seconds);
    const Figures theirs = ffmpeg(session.display(), seconds, dir.filePath("ffmpeg.mp4"));
    animation.kill();
    animation.waitForFinished();
    std::printf("ours   %.0f s 1080p30: Return to first frame %.0f ms, stop to playable file "
                "%.0f ms\n",
                seconds, mine.startMs, mine.stopMs);
    std::printf("ffmpeg %.0f s 1080p30: launch to first frame %.0f ms, q to playable file %.0f "
                "ms\n",
                seconds, theirs.startMs, theirs.stopMs);
    if (mine.startMs < 0 || mine.stopMs < 0 || theirs.startMs < 0 || theirs.stopMs < 0) {
        std::printf("ratio n/a (a run failed)\n");
        return 1;
    }
    std::printf("ratio %.2f (ours/ffmpeg, start plus stop wait)\n",
                (mine.startMs + mine.stopMs) / (theirs.startMs + theirs.stopMs));
    return 0;
}
