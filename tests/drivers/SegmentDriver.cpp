// Runs the recording core on its own, for end-to-end tests, crash trials and benches.
//   write <segment.mov> <seconds> [--realtime] [--still] [--hevc] [--no-audio] [--fps N]
//          [--size WxH]
//          writes screen-like frames (a still picture with --still) with system audio and
//          microphone; --realtime paces them on the host clock and prints "started" at the
//          first frame and "at <seconds>" every tenth of a second, otherwise they go in as fast
//          as the writer takes them. Prints "dropped <n>" and "finished <0|1>" at the end.
//   join <output.mp4> <segment>...
//          joins the segments; prints "durations <d1> <d2> …" and exits 0, or prints the
//          error and exits 1.
//   recover <folder>
//          rebuilds the interrupted recordings of the folder without a library; prints
//          "recovered <path>" for each and exits 0.
//   track <out.cursor.json> <stop-file>
//          tracks the pointer over the primary screen; prints "tracking" when it runs, keeps
//          the journal a recording would keep ("journal <path>") so that a test can see what
//          was taken so far, and writes the finished track (times from its start) once
//          <stop-file> exists.
#include "core/AppPaths.h"
#include "core/Defaults.h"
#include "export/RecorderError.h"
#include "history/HistoryStore.h"
#include "platform/clock/HostClock.h"
#include "platform/media/MediaError.h"
#include "platform/media/SegmentWriter.h"
#include "recording/core/CursorJournal.h"
#include "recording/core/CursorTracker.h"
#include "recording/core/RecordingRecovery.h"
#include "recording/core/SegmentFiles.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString argAfter(const QStringList& args, const QString& flag, const QString& fallback) {
    const qsizetype at = args.indexOf(flag);
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
}

// A desktop-like picture: flat panels, lines of "text" and a window that moves a little
// every frame, so most of each frame repeats the one before, as on a real screen.
class ScreenPainter {
public:
    explicit ScreenPainter(QSize size)
        : background_(size, QImage::Format_RGB32) {
        background_.fill(QColor(36, 40, 52));
        QPainter p(&background_);
        p.fillRect(QRect(0, 0, size.width(), 28), QColor(20, 22, 28));
        for (int y = 80; y < size.height() - 40; y += 22)
            for (int x = 60; x < size.width() / 2; x += 90)
                p.fillRect(QRect(x, y, 40 + (x * 7 + y) % 45, 9), QColor(150, 156, 170));
    }

    QImage frame(int index) const {
        QImage image = background_.copy();
        QPainter p(&image);
        const int w = image.width() / 3, h = image.height() / 3;
        const int x = image.width() / 2 + int(std::lround(80 * std::sin(index / 20.0)));
        const int y = image.height() / 4 + (index * 3) % (image.height() / 3);
        p.fillRect(QRect(x, y, w, h), QColor(230, 230, 235));
        p.fillRect(QRect(x, y, w, 24), QColor(60, 110, 220));
        p.fillRect(QRect(x + 20, y + 50, (index * 9) % (w - 40), 10), QColor(30, 30, 30));
        return image;
    }

private:
    QImage background_;
};

// 10 ms of a tone, interleaved.
std::vector<float> tone(int channels, double frequency, int64_t firstSample) {
    std::vector<float> samples(480 * size_t(channels));
    for (int i = 0; i < 480; ++i) {
        const float v =
            0.2f * float(std::sin(2 * M_PI * frequency * double(firstSample + i) / 48000.0));
        for (int c = 0; c < channels; ++c)
            samples[size_t(i * channels + c)] = v;
    }
    return samples;
}

int write(const QStringList& args) {
    if (args.size() < 4)
        return 2;
    const QString path = args[2];
    const double seconds = args[3].toDouble();
    const bool realTime = args.contains("--realtime");
    const bool still = args.contains("--still");
    const bool audio = !args.contains("--no-audio");
    SegmentWriterSettings settings;
    const QStringList size = argAfter(args, "--size", "1920x1080").split(u'x');
    settings.size = QSize(size.value(0).toInt(), size.value(1).toInt());
    settings.fps = argAfter(args, "--fps", "30").toInt();
    settings.codec = args.contains("--hevc") ? SegmentCodec::hevc : SegmentCodec::h264;
    if (audio)
        settings.audio = {SegmentAudio::system, SegmentAudio::microphone};
    settings.realTime = realTime;

    std::unique_ptr<SegmentWriter> writer;
    try {
        writer = SegmentWriter::create(path, settings);
    } catch (const MediaError& error) {
        say(error.message());
        return 1;
    }
    const ScreenPainter painter(settings.size);
    const QImage first = painter.frame(0);
    // Frames are painted ahead, so that painting does not count against the writer.
    std::vector<QImage> frames;
    if (!still)
        for (int i = 0; i < 60; ++i)
            frames.push_back(painter.frame(i));

    const double origin = realTime ? HostClock::now() : 1000.0;
    const double framePeriod = 1.0 / settings.fps;
    int64_t frame = 0, chunk = 0;
    const int64_t chunks = std::llround(seconds * 100);
    while (chunk < chunks || (!still && frame < std::llround(seconds * settings.fps))) {
        const double frameTime = origin + double(frame) * framePeriod;
        const double chunkTime = origin + double(chunk) * 0.01;
        const bool videoNext = !still ? frameTime <= chunkTime || chunk >= chunks : frame == 0;
        const double next = videoNext ? frameTime : chunkTime;
        if (realTime) {
            const double wait = next - HostClock::now();
            if (wait > 0)
                std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        }
        if (videoNext) {
            writer->appendVideo(still ? first : frames[size_t(frame % 60)], next);
            if (frame == 0 && realTime)
                say("started");
            ++frame;
        } else {
            if (audio) {
                const auto system = tone(2, 440, chunk * 480);
                const auto microphone = tone(1, 660, chunk * 480);
                writer->appendAudio({system.data(), 480, 2, 48000}, next, SegmentAudio::system);
                writer->appendAudio({microphone.data(), 480, 1, 48000}, next,
                                    SegmentAudio::microphone);
            }
            writer->keepAlive(next);
            // Live, how far the recording has got, every tenth of a second.
            if (realTime && chunk % 10 == 0)
                say(QStringLiteral("at %1").arg(next - origin, 0, 'f', 2));
            ++chunk;
        }
    }
    const bool finished = writer->finish();
    say(QStringLiteral("dropped %1").arg(writer->droppedFrames()));
    say(QStringLiteral("finished %1").arg(finished ? 1 : 0));
    return finished ? 0 : 1;
}

int join(const QStringList& args) {
    if (args.size() < 4)
        return 2;
    try {
        const QList<double> durations = SegmentFiles::join(args.mid(3), args[2]);
        QStringList text;
        for (double d : durations)
            text.append(QString::number(d, 'f', 3));
        say(QStringLiteral("durations ") + text.join(u' '));
        return 0;
    } catch (const RecorderError& error) {
        say(error.message());
        return 1;
    }
}

int recover(const QStringList& args) {
    if (args.size() < 3)
        return 2;
    // Without a library: only the files are rebuilt.
    Defaults defaults(AppPaths::settingsFile());
    HistoryStore library(HistoryStore::defaultDirectory(), defaults);
    auto future = RecordingRecovery::run(library, args[2], false);
    future.waitForFinished();
    for (const QString& path : future.result())
        say(QStringLiteral("recovered ") + path);
    return 0;
}

int track(const QStringList& args) {
    if (args.size() < 4)
        return 2;
    const QString out = args[2];
    const QString stopFile = args[3];
    const QRectF region = QGuiApplication::primaryScreen()->geometry();
    auto journal = std::make_shared<CursorJournal>(out, region, region, false);
    auto tracker =
        std::make_shared<CursorTracker>(region, false, PointerTracker::create(), journal);
    say(QStringLiteral("journal ") + CursorJournal::fileFor(out));
    say("tracking");
    auto* watch = new QTimer(qApp);
    QObject::connect(watch, &QTimer::timeout, qApp, [tracker, out, stopFile, watch] {
        if (!QFile::exists(stopFile))
            return;
        watch->stop();
        const CursorTrack track = tracker->finish(std::optional<double>());
        QFile file(out);
        const auto bytes = track.toJson(CursorTrack::primaryFrame());
        if (bytes && file.open(QIODevice::WriteOnly))
            file.write(*bytes);
        say(QStringLiteral("samples %1 clicks %2")
                .arg(track.samples.size())
                .arg(track.clicks.size()));
        qApp->exit(bytes ? 0 : 1);
    });
    watch->start(20);
    return qApp->exec();
}

} // namespace

int main(int argc, char** argv) {
    const QStringList args = [&] {
        QStringList list;
        for (int i = 0; i < argc; ++i)
            list.append(QString::fromLocal8Bit(argv[i]));
        return list;
    }();
    const QString mode = args.value(1);
    if (mode == "track") {
        QGuiApplication app(argc, argv);
        return track(args);
    }
    // The other modes need no display.
    QCoreApplication app(argc, argv);
    if (mode == "write")
        return write(args);
    if (mode == "join")
        return join(args);
    if (mode == "recover")
        return recover(args);
    say("usage: driver_SegmentDriver write|join|recover|track …");
    return 2;
}
