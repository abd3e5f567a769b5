// The main recording bench: our screen recorder against `ffmpeg -f x11grab` + libx264 with
// the same settings (H.264, veryfast, zerolatency, the segment writer's bit rate, a key
// frame every 2 s, no B-frames, fragmented QuickTime), one after the other on the same
// Xvfb, at 1920×1080/30, 3840×2160/30 and 1920×1080/60, on an animated and then a still
// screen. Prints CPU seconds per recorded second (the X server's share included), frames
// expected / written / distinct / lost and peak RSS, counted from the files each recorder
// wrote (ffmpeg fills a late frame with a copy of the one before: copies are not distinct,
// so lost = expected - distinct on the animated screen, for both); then an A/V sync run: a
// beep and a white flash at the same host time every 5 s, their distance in the recording at
// the start and at the end, ours and ffmpeg's (x11grab + pulse). The last lines are the CPU
// and distinct-frame ratios at 1080p30. With --load, one busy process per core runs beside
// both recorders for the whole bench; with --only WxH@fps, only that size and rate runs.
// File sizes are printed beside each other (both encode at the segment writer's bit rate).
//   ScreenRecorderBench [--load] [--only 1920x1080@30] [seconds per run, default 60]
//                       [sync seconds, default 600]
#include "capture/core/CaptureService.h"
#include "capture/flow/SystemCaptureSources.h"
#include "core/Defaults.h"
#include "core/ScreenGeometry.h"
#include "platform/clock/HostClock.h"
#include "platform/media/SegmentWriter.h"
#include "platform/session/HeapMemory.h"
#include "recording/core/ScreenRecorder.h"
#include "support/E2ESession.h"
#include "support/MachineSources.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <tuple>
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

long peakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double processCpu(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QString text = QString::fromLatin1(stat.readAll());
    const QStringList fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) /
           double(sysconf(_SC_CLK_TCK));
}

long processPeakRssKb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const auto m =
        QRegularExpression("VmHWM:\\s+(\\d+)").match(QString::fromLatin1(status.readAll()));
    return m.hasMatch() ? m.captured(1).toLong() : 0;
}

qint64 serverPid() {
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

int framesIn(const QString& path) {
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-select_streams", "v", "-count_packets", "-show_entries",
                        "stream=nb_read_packets", "-of", "csv=p=0", path});
    p.waitForFinished(120000);
    return p.readAllStandardOutput().trimmed().toInt();
}

// Frames of `path` that differ from the one before them (a copy of a late frame is not
// counted).
int distinctFramesIn(const QString& path) {
    QProcess p;
    p.start("ffmpeg", {"-hide_banner", "-v", "error", "-i", path, "-an", "-vf", "mpdecimate", "-f",
                       "framemd5", "-"});
    p.waitForFinished(600000);
    int frames = 0;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (!line.isEmpty() && !line.startsWith('#'))
            ++frames;
    return frames;
}

struct Figures {
    double cpuPerSecond = 0; // process and X server
    int written = 0;         // frames in the file
    int distinct = 0;        // of them, those that differ from the one before
    qint64 reported = -1;    // what our recorder says it dropped; none for ffmpeg
    long peakKb = 0;
    qint64 bytes = 0; // the file's size
};

template <typename T> T await(QFuture<T> future) {
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if constexpr (!std::is_void_v<T>)
        return future.result();
    else
        future.waitForFinished();
}

Figures ours(int fps, double seconds, const QString& output, bool sound = false) {
    SystemCaptureSources sources = MachineSources::make(benchDefaults());
    ScreenRecorder recorder(sources);
    RecordingOptions options;
    options.fps = fps;
    options.systemAudio = sound;
    const qint64 server = serverPid();
    const double cpu0 = selfCpu(), server0 = processCpu(server);
    await(recorder.start(ScreenGeometry::displayID(QGuiApplication::primaryScreen()), std::nullopt,
                         {}, options, output));
    spin(int(seconds * 1000));
    await(recorder.stop());
    const double cpu = selfCpu() - cpu0 + processCpu(server) - server0;
    return {
        cpu / seconds, framesIn(output),        distinctFramesIn(output), recorder.droppedFrames(),
        peakRssKb(),   QFileInfo(output).size()};
}

Figures ffmpeg(const QString& display, QSize size, int fps, double seconds, const QString& output,
               bool sound = false) {
    const qint64 server = serverPid();
    const double server0 = processCpu(server);
    QStringList args{"-hide_banner", "-nostdin",
                     "-loglevel",    "error",
                     "-f",           "x11grab",
                     "-draw_mouse",  "1",
                     "-framerate",   QString::number(fps),
                     "-video_size",  QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
                     "-i",           display};
    if (sound)
        args << "-f"
             << "pulse"
             << "-sample_rate"
             << "48000"
             << "-channels"
             << "2"
             << "-i"
             << "@DEFAULT_MONITOR@"
             << "-c:a"
             << "aac"
             << "-b:a"
             << "160k";
    args << "-t" << QString::number(seconds) << "-c:v"
         << "libx264"
         << "-preset"
         << "veryfast"
         << "-tune"
         << "zerolatency"
         << "-b:v" << QString::number(qint64(SegmentWriter::bitRate(size, fps, SegmentCodec::h264)))
         << "-g" << QString::number(2 * fps) << "-bf"
         << "0"
         << "-pix_fmt"
         << "yuv420p"
         << "-movflags"
         << "frag_keyframe+empty_moov+default_base_moof"
         << "-f"
         << "mov"
         << "-y" << output;
    QProcess p;
    p.start("ffmpeg", args);
    p.waitForStarted();
    double cpu = 0;
    long peak = 0;
    while (!p.waitForFinished(100)) {
        cpu = std::max(cpu, processCpu(p.processId()));
        peak = std::max(peak, processPeakRssKb(p.processId()));
    }
    return {(cpu + processCpu(server) - server0) / seconds,
            framesIn(output),
            distinctFramesIn(output),
            -1,
            peak,
            QFileInfo(output).size()};
}

void print(const char* who, QSize size, int fps, const char* screen, double seconds,
           const Figures& f) {
    const int expected = int(seconds * fps);
    const bool animated = QByteArray(screen) == "animated";
    const QString lost = animated ? QString::number(std::max(0, expected - f.distinct)) : "-";
    const QString reported =
        f.reported >= 0 ? QStringLiteral(" (the recorder reports %1)").arg(f.reported) : QString();
    std::printf("%-6s %4dx%-4d %2d fps %-8s cpu %.3f s per recorded s, frames %d / %d / %d / %s%s "
                "(expected / written / distinct / lost, from the file; a still screen writes a "
                "frame every 0.5 s), peak RSS %ld MB, file %.2f MB\n",
                who, size.width(), size.height(), fps, screen, f.cpuPerSecond, expected, f.written,
                f.distinct, qPrintable(lost), qPrintable(reported), f.peakKb / 1024, f.bytes / 1e6);
    std::fflush(stdout);
}

// A full-screen window that flashes white while a beep plays, every 5 s, at one host time.
class SyncFlasher : public QWidget {
public:
    SyncFlasher()
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint) {
        connect(&timer_, &QTimer::timeout, this, [this] {
            const double now = HostClock::now();
            const bool flash = std::fmod(now - begin_, 5.0) < 0.1;
            if (flash && !flashing_) {
                QProcess::startDetached(
                    "ffmpeg", {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                               "sine=frequency=1000:duration=0.1", "-f", "pulse", "beep"});
            }
            if (flash != flashing_) {
                flashing_ = flash;
                update();
            }
        });
        timer_.start(2);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), flashing_ ? Qt::white : Qt::black);
    }

private:
    QTimer timer_;
    double begin_ = HostClock::now() + 1.0;
    bool flashing_ = false;
};

// Distance (s) between each flash and its beep in `path`: first and last.
std::pair<double, double> syncOf(const QString& path) {
    QProcess video;
    video.start("ffmpeg", {"-hide_banner", "-nostats", "-i", path, "-vf",
                           "blackdetect=d=0.01:pix_th=0.5", "-an", "-f", "null", "-"});
    video.waitForFinished(600000);
    QProcess audio;
    audio.start("ffmpeg", {"-hide_banner", "-nostats", "-i", path, "-af",
                           "silencedetect=n=-30dB:d=0.05", "-vn", "-f", "null", "-"});
    audio.waitForFinished(600000);
    QList<double> flashes, beeps;
    auto it = QRegularExpression("black_end:([0-9.]+)")
                  .globalMatch(QString::fromUtf8(video.readAllStandardError()));
    while (it.hasNext())
        flashes << it.next().captured(1).toDouble();
    it = QRegularExpression("silence_end: ([0-9.]+)")
             .globalMatch(QString::fromUtf8(audio.readAllStandardError()));
    while (it.hasNext())
        beeps << it.next().captured(1).toDouble();
    const auto nearest = [&](double flash) {
        double best = 1e9;
        for (double beep : beeps)
            if (std::abs(beep - flash) < std::abs(best))
                best = beep - flash;
        return best;
    };
    if (flashes.isEmpty())
        return {1e9, 1e9};
    return {nearest(flashes.first()), nearest(flashes.last())};
}

// One display size and frame rate on its own Xvfb; prints its figures and, at 1080p30, the
// sync run and "cpu-ratio <r>".
int runOne(int argc, char** argv, QSize size, int fps, double seconds, double syncSeconds) {
    HeapMemory::giveBackLargeBlocks(); // as the application's allocator runs
    QTemporaryDir dir;
    E2EOptions options;
    options.screen = size;
    options.windowManager = false;
    options.trayHost = false;
    options.audio = true;
    E2ESession session(options);
    if (!session.ok()) {
        std::printf("no display: %s\n", qPrintable(session.error()));
        return 1;
    }
    qputenv("DISPLAY", session.display().toLocal8Bit());
    qputenv("PULSE_SERVER", session.environment().value("PULSE_SERVER").toLocal8Bit());
    QApplication app(argc, argv);
    const bool main = size.width() == 1920 && fps == 30;
    for (bool animated : {true, false}) {
        QProcess animation;
        if (animated) {
            animation.start(TestPaths::driverDir() + "/driver_CaptureSourceDriver",
                            {"window", "0", "0", QString::number(size.width()),
                             QString::number(size.height()), "#305070", "--animate"});
            animation.waitForReadyRead(10000);
        }
        const char* screen = animated ? "animated" : "still";
        const Figures mine = ours(fps, seconds, dir.filePath("ours.mp4"));
        const Figures theirs =
            ffmpeg(session.display(), size, fps, seconds, dir.filePath("ffmpeg.mov"));
        print("ours", size, fps, screen, seconds, mine);
        print("ffmpeg", size, fps, screen, seconds, theirs);
        if (animated && main) {
            std::printf("cpu-ratio %.3f\n",
                        mine.cpuPerSecond / std::max(1e-9, theirs.cpuPerSecond));
            std::printf("distinct-ratio %.3f\n",
                        double(mine.distinct) / std::max(1, theirs.distinct));
        }
        animation.kill();
        animation.waitForFinished();
    }
    if (main) {
        SyncFlasher flasher;
        flasher.setGeometry(0, 0, size.width(), size.height());
        flasher.show();
        spin(500);
        ours(fps, syncSeconds, dir.filePath("sync-ours.mp4"), true);
        ffmpeg(session.display(), size, fps, syncSeconds, dir.filePath("sync-ffmpeg.mov"), true);
        const auto mine = syncOf(dir.filePath("sync-ours.mp4"));
        const auto theirs = syncOf(dir.filePath("sync-ffmpeg.mov"));
        std::printf("sync ours: beep - flash %.3f s at the start, %.3f s at the end\n", mine.first,
                    mine.second);
        std::printf("sync ffmpeg: beep - flash %.3f s at the start, %.3f s at the end\n",
                    theirs.first, theirs.second);
    }
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // "--one W H fps seconds syncSeconds": one run, in a process of its own (a process talks
    // to one X display for its life).
    if (argc == 7 && QByteArray(argv[1]) == "--one")
        return runOne(argc, argv, QSize(atoi(argv[2]), atoi(argv[3])), atoi(argv[4]), atof(argv[5]),
                      atof(argv[6]));
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool load = args.removeAll("--load") > 0;
    QString only;
    if (const qsizetype at = args.indexOf("--only"); at >= 0 && at + 1 < args.size()) {
        only = args[at + 1];
        args.remove(at, 2);
    }
    const double seconds = args.size() > 0 ? std::max(2.0, args[0].toDouble()) : 60.0;
    const double syncSeconds = args.size() > 1 ? std::max(10.0, args[1].toDouble()) : 600.0;
    // One busy process per core, stopped (by its own id) when the bench ends.
    std::vector<std::unique_ptr<QProcess>> busy;
    if (load) {
        for (int i = 0; i < QThread::idealThreadCount(); ++i) {
            busy.push_back(std::make_unique<QProcess>());
            busy.back()->start("sh", {"-c", "while :; do :; done"});
        }
        std::printf("beside %d busy processes (one per core)\n", int(busy.size()));
    }
    double ratio = 0, distinctRatio = 0;
    for (const auto& [width, height, fps] :
         {std::tuple{1920, 1080, 30}, std::tuple{3840, 2160, 30}, std::tuple{1920, 1080, 60}}) {
        if (!only.isEmpty() && only != QStringLiteral("%1x%2@%3").arg(width).arg(height).arg(fps))
            continue;
        QProcess one;
        one.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        one.start(QCoreApplication::applicationFilePath(),
                  {"--one", QString::number(width), QString::number(height), QString::number(fps),
                   QString::number(seconds), QString::number(syncSeconds)});
        one.waitForFinished(-1);
        const QString out = QString::fromUtf8(one.readAllStandardOutput());
        for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
            if (line.startsWith("cpu-ratio "))
                ratio = line.mid(10).toDouble();
            else if (line.startsWith("distinct-ratio "))
                distinctRatio = line.mid(15).toDouble();
            else
                std::printf("%s\n", qPrintable(line));
        }
        std::fflush(stdout);
    }
    for (auto& process : busy) {
        process->kill();
        process->waitForFinished();
    }
    std::printf("ratio %.2f (ours/ffmpeg cpu per recorded second, 1080p30 animated)\n", ratio);
    std::printf("ratio %.2f (ours/ffmpeg distinct frames, 1080p30 animated; goal >= 1)\n",
                distinctRatio);
    return 0;
}
