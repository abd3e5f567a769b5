// Interval capture against the ffmpeg command line, in one run on the same machine:
//  - a run of 60 frames, one a second, of a whole Xvfb screen (1920×1080, then 3840×2160)
//    against `ffmpeg -f x11grab -framerate 1 … frame-%04d.png`: CPU time per frame, and the
//    longest stall of the GUI thread against ffmpeg's time per frame;
//  - 300 frames of 1920×1080 joined into a timelapse against
//    `ffmpeg -framerate 12 -i frame-%04d.png -c:v libx264 -pix_fmt yuv420p`: time (the best
//    of three rounds each) and size.
// Run by hand: build/bench/IntervalCaptureBench [frames] [timelapse|capture] (default 60 frames,
// both parts).
#include "core/Defaults.h"
#include "shell/DisplayServices.h"
#include "support/E2ESession.h"
#include "tools/IntervalCapture.h"
#include "tools/TimelapseWriter.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>

namespace {

double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec / 1e6;
}

double seconds(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

int run(const QString& program, const QStringList& args, const QProcessEnvironment& env = {}) {
    QProcess process;
    if (!env.isEmpty())
        process.setProcessEnvironment(env);
    process.start(program, args);
    process.waitForFinished(-1);
    return process.exitCode();
}

// The application of the measuring child. It records the GUI thread's longest busy span:
// from the first event it handles after its event loop waited, to the loop being about to
// wait again. Spans that run over several loop turns without waiting count whole. Reading
// the spans off event delivery and the dispatcher's own signal adds no wake-ups, and so no
// CPU time, to the run it measures (a timer ticking every few milliseconds cost about as
// much CPU as the run itself).
class BusySpanApplication : public QApplication {
public:
    BusySpanApplication(int& argc, char** argv)
        : QApplication(argc, argv) {
        clock_.start();
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                [this] {
                    closeSpan();
                    busySince_ = -1;
                });
    }

    // The longest span since the last call, counting the open one up to now (it carries on).
    double takeLongestSeconds() {
        closeSpan();
        const qint64 longest = longest_;
        longest_ = 0;
        if (busySince_ >= 0)
            busySince_ = clock_.elapsed();
        return longest / 1000.0;
    }

    // Work done outside the event loop, as `start()` before it runs, counts as busy.
    void markBusy() {
        if (busySince_ < 0)
            busySince_ = clock_.elapsed();
    }

    bool notify(QObject* receiver, QEvent* event) override {
        markBusy();
        return QApplication::notify(receiver, event);
    }

private:
    void closeSpan() {
        if (busySince_ >= 0)
            longest_ = std::max(longest_, clock_.elapsed() - busySince_);
    }

    QElapsedTimer clock_;
    qint64 busySince_ = -1;
    qint64 longest_ = 0;
};

// One size: this program again, on a display of its own; prints the CPU time per frame and
// the longest GUI stall during the frames, while setting the run up (the first use of the
// tray query and the stop pill's window) and while ending it (the pill hidden, the
// process's first message shown).
int captureChild(int frames) {
    int argc = 1;
    char name[] = "IntervalCaptureBench";
    char* argv[] = {name, nullptr};
    BusySpanApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    QTemporaryDir dir;
    const std::unique_ptr<Defaults> defaults = Defaults::inMemory();
    defaults->setString("saveDirectory", dir.path());
    DisplayServices display;
    IntervalCapture::Environment env = IntervalCapture::Environment::system(
        *defaults, display.capture(), display.overlaySources());
    env.select = [screen](const SelectionOverlayController::Configuration&) {
        return QtFuture::makeReadyFuture(SelectionResult::area(screen->geometry(), screen));
    };
    env.askOptions = [frames] { return std::optional<IntervalOptions>({1, frames, false}); };
    env.reveal = [](const QString&) {};
    IntervalCapture capture(env);
    // The frames' part ends when the run reports no more progress.
    double setupStall = -1, framesStall = -1;
    capture.onProgress = [&](const std::optional<QString>& progress) {
        if (setupStall < 0)
            setupStall = app.takeLongestSeconds();
        else if (!progress && framesStall < 0)
            framesStall = app.takeLongestSeconds();
    };
    const double cpu = cpuSeconds(RUSAGE_SELF);
    QEventLoop loop;
    QObject::connect(&capture, &IntervalCapture::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(frames * 3000, &loop, &QEventLoop::quit);
    app.takeLongestSeconds();
    app.markBusy();
    capture.start();
    if (capture.busy())
        loop.exec();
    const double endStall = app.takeLongestSeconds();
    std::printf("%f %f %f %f\n", (cpuSeconds(RUSAGE_SELF) - cpu) / frames, framesStall, setupStall,
                endStall);
    return 0;
}

void compareCapture(const char* self, QSize size, int frames) {
    E2EOptions options;
    options.screen = size;
    options.windowManager = false;
    options.trayHost = false;
    E2ESession session(options);
    if (!session.ok()) {
        std::printf("no display: %s\n", qPrintable(session.error()));
        return;
    }
    QProcessEnvironment env = session.environment();
    env.insert("VISTREL_BENCH_CHILD", QString::number(frames));
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(self, {});
    child.waitForFinished(-1);
    const QStringList ours = QString::fromUtf8(child.readAllStandardOutput()).split(' ');

    QTemporaryDir dir;
    const double before = cpuSeconds(RUSAGE_CHILDREN);
    run("ffmpeg",
        {"-v", "error", "-y", "-f", "x11grab", "-framerate", "1", "-video_size",
         QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), "-i", session.display(),
         "-frames:v", QString::number(frames), dir.filePath("frame-%04d.png")},
        session.environment());
    const double ffmpegCpu = (cpuSeconds(RUSAGE_CHILDREN) - before) / frames;
    const double ourCpu = ours.value(0).toDouble(), stall = ours.value(1).toDouble();
    const double setupStall = ours.value(2).toDouble(), endStall = ours.value(3).toDouble();
    std::printf("%dx%d, %d frames: CPU per frame ours %.3f s, ffmpeg %.3f s; longest GUI stall "
                "during the frames %.3f s (setting the run up: %.3f s, ending it: %.3f s)\n",
                size.width(), size.height(), frames, ourCpu, ffmpegCpu, stall, setupStall,
                endStall);
    std::printf("ratio %dx%d: cpu %.2f, stall / ffmpeg frame %.2f\n", size.width(), size.height(),
                ourCpu / ffmpegCpu, stall / ffmpegCpu);
}

void compareTimelapse() {
    QTemporaryDir dir;
    QStringList frames;
    for (int i = 0; i < 300; ++i) {
        QImage image(1920, 1080, QImage::Format_RGB32);
        image.fill(QColor(40, 44, 52));
        QPainter p(&image);
        p.fillRect(200, 150, 1500, 800, QColor(245, 245, 248));
        p.setPen(Qt::black);
        p.setFont(QFont("DejaVu Sans", 18));
        for (int row = 0; row < 25; ++row)
            p.drawText(240, 200 + row * 30, QStringLiteral("Frame %1 line %2").arg(i).arg(row));
        p.fillRect(300 + i * 4, 600, 120, 120, QColor(10, 132, 255));
        p.end();
        frames << dir.filePath(QStringLiteral("frame-%1.png").arg(i + 1, 4, 10, QChar('0')));
        image.save(frames.last());
    }
    const QString ours = dir.filePath("ours.mp4"), cli = dir.filePath("cli.mp4");
    // Three rounds, ours and ffmpeg in turn, and the best of each: on a machine that other
    // work shares, one run says more about the neighbours than about the writer. CPU time
    // beside the wall time: what the work costs whatever share of the processors it gets.
    struct Run {
        double seconds = 1e9, cpu = 0;
    } bestOurs, bestCli, firstOurs, firstCli;
    for (int round = 0; round < 3; ++round) {
        double cpu = cpuSeconds(RUSAGE_SELF);
        const double tOurs = seconds([&] { TimelapseWriter::make(frames, 12, ours); });
        const Run oursRun{tOurs, cpuSeconds(RUSAGE_SELF) - cpu};
        if (round == 0)
            firstOurs = oursRun;
        if (tOurs < bestOurs.seconds)
            bestOurs = oursRun;
        cpu = cpuSeconds(RUSAGE_CHILDREN);
        const double tCli = seconds([&] {
            run("ffmpeg",
                {"-v", "error", "-y", "-framerate", "12", "-i", dir.filePath("frame-%04d.png"),
                 "-c:v", "libx264", "-pix_fmt", "yuv420p", cli});
        });
        const Run cliRun{tCli, cpuSeconds(RUSAGE_CHILDREN) - cpu};
        if (round == 0)
            firstCli = cliRun;
        if (tCli < bestCli.seconds)
            bestCli = cliRun;
    }
    const double size = double(QFileInfo(ours).size()) / QFileInfo(cli).size();
    // The first round apart: the process's first large pictures cost it fresh memory.
    std::printf("timelapse, first round: ours %.2f s (CPU %.2f s), ffmpeg %.2f s (CPU %.2f s), "
                "ratio %.2f\n",
                firstOurs.seconds, firstOurs.cpu, firstCli.seconds, firstCli.cpu,
                firstOurs.seconds / firstCli.seconds);
    std::printf("timelapse of 300 1920x1080 frames, best of 3: ours %.2f s (CPU %.2f s), ffmpeg "
                "%.2f s (CPU %.2f s)\n",
                bestOurs.seconds, bestOurs.cpu, bestCli.seconds, bestCli.cpu);
    std::printf("ratio timelapse: time %.2f, size %.2f\n", bestOurs.seconds / bestCli.seconds,
                size);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet("VISTREL_BENCH_CHILD"))
        return captureChild(qEnvironmentVariableIntValue("VISTREL_BENCH_CHILD"));
    const int frames = argc > 1 ? std::max(2, atoi(argv[1])) : 60;
    const QByteArray part = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    if (part != "capture") {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        compareTimelapse();
        std::fflush(stdout);
    }
    if (part != "timelapse") {
        compareCapture(argv[0], {1920, 1080}, frames);
        std::fflush(stdout);
        compareCapture(argv[0], {3840, 2160}, frames);
    }
    return 0;
}
