// The cost of a recording's screen capture alone: our frame source against
// `ffmpeg -f x11grab -draw_mouse 1 … -f null -` on the same private 1920×1080 Xvfb, at 30
// and 60 frames a second, on an animated and on a still screen. Prints CPU seconds per
// second (ours: this process; ffmpeg: its process; the X server's share beside each) and
// frames delivered, then the composed path (a window of ours over the area) against the
// root path. The last line is the ratio of our CPU to ffmpeg's at 1080p30, animated.
//   CaptureSourceBench [seconds per run, default 5]
#include "capture/core/CaptureService.h"
#include "capture/flow/SystemCaptureSources.h"
#include "core/Defaults.h"
#include "core/ScreenGeometry.h"
#include "support/E2ESession.h"
#include "support/MachineSources.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The bench's own user defaults, as a fresh user's.
const Defaults& benchDefaults() {
    static const std::unique_ptr<Defaults> defaults = Defaults::inMemory();
    return *defaults;
}

double selfCpu() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// CPU seconds a process has used so far (utime + stime from /proc).
double processCpu(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QString text = QString::fromLatin1(stat.readAll());
    const QStringList fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) /
           double(sysconf(_SC_CLK_TCK));
}

qint64 serverPid() {
    // The Xvfb of this display: the session started it as a child of this process.
    QProcess p;
    p.start("pgrep", {"-P", QString::number(getpid()), "-x", "Xvfb"});
    p.waitForFinished(5000);
    return p.readAllStandardOutput().trimmed().toLongLong();
}

void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Figures {
    double cpu = 0;    // per second of capture
    double server = 0; // the X server's, per second
    int frames = 0;
};

Figures ours(int fps, double seconds) {
    SystemCaptureSources sources = MachineSources::make(benchDefaults());
    RecordingOptions options;
    options.fps = fps;
    const DisplayID display = ScreenGeometry::displayID(QGuiApplication::primaryScreen());
    const auto screen = sources.screen(display, std::nullopt, {}, options);
    auto source = sources.frameSource(screen.settings);
    std::atomic<int> frames{0};
    const qint64 server = serverPid();
    const double cpu0 = selfCpu(), server0 = processCpu(server);
    source->start([&](const ScreenFrame& frame) { frames += frame.complete; },
                  [](FrameSourceFailure, const QString&) {});
    spin(int(seconds * 1000));
    source->stop();
    return {(selfCpu() - cpu0) / seconds, (processCpu(server) - server0) / seconds, frames.load()};
}

Figures ffmpeg(const QString& display, int fps, double seconds) {
    QProcess p;
    const qint64 server = serverPid();
    const double server0 = processCpu(server);
    p.start("ffmpeg", {"-hide_banner", "-nostdin", "-f", "x11grab", "-draw_mouse", "1",
                       "-framerate", QString::number(fps), "-video_size", "1920x1080", "-i",
                       display, "-t", QString::number(seconds), "-f", "null", "-"});
    p.waitForStarted();
    double cpu = 0;
    while (!p.waitForFinished(100))
        cpu = std::max(cpu, processCpu(p.processId()));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    const auto matches = QRegularExpression("frame=\\s*(\\d+)").globalMatch(err);
    int frames = 0;
    for (auto it = matches; it.hasNext();)
        frames = it.next().captured(1).toInt();
    return {cpu / seconds, (processCpu(server) - server0) / seconds, frames};
}

void print(const char* who, const char* what, int fps, const Figures& f) {
    std::printf("%-7s %-9s %2d fps: cpu %.3f s/s, X server %.3f s/s, frames %d\n", who, what, fps,
                f.cpu, f.server, f.frames);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::max(1.0, atof(argv[1])) : 5.0;
    E2EOptions options;
    options.screen = {1920, 1080};
    options.windowManager = false;
    options.trayHost = false;
    E2ESession session(options);
    if (!session.ok()) {
        std::printf("no display: %s\n", qPrintable(session.error()));
        return 1;
    }
    qputenv("DISPLAY", session.display().toLocal8Bit());
    QApplication app(argc, argv);

    double ratio = 0;
    for (bool animated : {true, false}) {
        QProcess animation;
        if (animated) {
            animation.start(TestPaths::driverDir() + "/driver_CaptureSourceDriver",
                            {"window", "0", "0", "1920", "1080", "#305070", "--animate"});
            animation.waitForReadyRead(10000);
        }
        for (int fps : {30, 60}) {
            const Figures mine = ours(fps, seconds);
            const Figures theirs = ffmpeg(session.display(), fps, seconds);
            print("ours", animated ? "animated" : "still", fps, mine);
            print("ffmpeg", animated ? "animated" : "still", fps, theirs);
            if (animated && fps == 30 && theirs.cpu > 0)
                ratio = (mine.cpu + mine.server) / (theirs.cpu + theirs.server);
        }
        animation.kill();
        animation.waitForFinished();
    }

    // The composed path: a window of ours over the area, on a moving screen.
    QProcess animation;
    animation.start(TestPaths::driverDir() + "/driver_CaptureSourceDriver",
                    {"window", "0", "0", "1920", "1080", "#305070", "--animate"});
    animation.waitForReadyRead(10000);
    const Figures root = ours(30, seconds);
    QWidget ourWindow(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    ourWindow.setGeometry(600, 300, 400, 300);
    ourWindow.show();
    spin(300);
    const Figures composed = ours(30, seconds);
    print("root", "animated", 30, root);
    print("composed", "animated", 30, composed);
    std::printf("composed/root cpu %.2f\n",
                (composed.cpu + composed.server) / std::max(1e-9, root.cpu + root.server));
    animation.kill();
    animation.waitForFinished();
    std::printf("ratio %.2f (ours/ffmpeg cpu incl. X server, 1080p30 animated)\n", ratio);
    return 0;
}
