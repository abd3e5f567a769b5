// The camera recorder and the camera track against the ffmpeg command line, in one run:
//   1. 10 s of 1280 × 720 camera frames at 30 fps, fed live (at their pace) to the camera
//      recorder, against ffmpeg encoding the same raw frames piped in with the same settings
//      (libx264, 4,608,000 b/s, a key frame every 15 frames): CPU seconds per second of
//      video, and frames dropped;
//   2. the camera track of a 10-minute raw file cut to ten segments, against
//      `ffmpeg -ss … -to … -c copy` cutting the same pieces: seconds per minute of raw file.
// The ratios are on the last line. Run by hand:
//   build/bench/CameraRecorderBench
#include "recording/core/CameraFrameTap.h"
#include "recording/core/CameraRecorder.h"
#include "recording/core/CameraTrackFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFuture>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr QSize kSize(1280, 720);
constexpr int kFps = 30;
constexpr int kSeconds = 10;
constexpr int kRawMinutes = 10;

double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A camera-like picture: a soft gradient with a moving face-sized blob and some noise.
QImage cameraFrame(int k) {
    QImage image(kSize, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, kSize.width(), kSize.height());
    g.setColorAt(0, QColor(70, 60, 50));
    g.setColorAt(1, QColor(150, 140, 120));
    p.fillRect(image.rect(), g);
    p.setBrush(QColor(210, 170, 140));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(640 + 60 * std::sin(k / 20.0), 360 + 20 * std::cos(k / 15.0)), 180, 230);
    p.end();
    quint32 seed = 1234567u + quint32(k);
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const int x = int(seed % quint32(kSize.width()));
        const int y = int((seed >> 11) % quint32(kSize.height()));
        image.setPixel(x, y, qRgb(int(seed >> 24), int(seed >> 24), int(seed >> 24)));
    }
    return image;
}

int packets(const QString& path) {
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-count_packets", "-select_streams", "v:0",
                            "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0", path});
    probe.waitForFinished(-1);
    return probe.readAllStandardOutput().trimmed().toInt();
}

struct Writing {
    double cpuPerSecond = 0;
    int dropped = 0;
};

Writing ours(const std::vector<QImage>& frames, const QString& path) {
    CameraFrameTap tap;
    CameraRecorder recorder(tap, path);
    recorder.start();
    const int count = kSeconds * kFps;
    const double cpu = cpuSeconds(RUSAGE_SELF);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i) {
        // Live pace: frame i is due at i / fps.
        const qint64 due = qint64(i) * 1000 / kFps;
        if (clock.elapsed() < due)
            QThread::msleep(quint64(due - clock.elapsed()));
        tap.deliver({frames[size_t(i) % frames.size()], 1000.0 + double(i) / kFps});
    }
    QFuture<std::optional<QString>> stopped = recorder.stop();
    stopped.waitForFinished();
    return {(cpuSeconds(RUSAGE_SELF) - cpu) / kSeconds, count - packets(path)};
}

Writing ffmpeg(const std::vector<QImage>& frames, const QString& path) {
    const int count = kSeconds * kFps;
    QProcess ffmpeg;
    const double cpu = cpuSeconds(RUSAGE_CHILDREN);
    ffmpeg.start(
        "ffmpeg",
        {"-hide_banner", "-loglevel",   "error",    "-y",       "-f",      "rawvideo",
         "-pix_fmt",     "bgra",        "-s",       "1280x720", "-r",      QString::number(kFps),
         "-i",           "-",           "-c:v",     "libx264",  "-preset", "veryfast",
         "-tune",        "zerolatency", "-b:v",     "4608000",  "-g",      "15",
         "-bf",          "0",           "-pix_fmt", "yuv420p",  path});
    ffmpeg.waitForStarted();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i) {
        const qint64 due = qint64(i) * 1000 / kFps;
        while (clock.elapsed() < due)
            ffmpeg.waitForBytesWritten(int(due - clock.elapsed()));
        const QImage& frame = frames[size_t(i) % frames.size()];
        ffmpeg.write(reinterpret_cast<const char*>(frame.constBits()), frame.sizeInBytes());
    }
    ffmpeg.closeWriteChannel();
    ffmpeg.waitForFinished(-1);
    return {(cpuSeconds(RUSAGE_CHILDREN) - cpu) / kSeconds, count - packets(path)};
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    std::vector<QImage> frames;
    for (int k = 0; k < 60; ++k)
        frames.push_back(cameraFrame(k));

    const Writing a = ours(frames, dir.filePath("ours.camera-raw.mp4"));
    std::printf("camera recorder, 720p30 live   cpu %.3f s per s   dropped %d\n", a.cpuPerSecond,
                a.dropped);
    const Writing b = ffmpeg(frames, dir.filePath("ffmpeg.mp4"));
    std::printf("ffmpeg libx264, same settings  cpu %.3f s per s   dropped %d\n", b.cpuPerSecond,
                b.dropped);

    // A 10-minute raw file with a key frame every half second, cut into ten 55 s segments
    // with 5 s pauses between them.
    const QString raw = dir.filePath("long.camera-raw.mp4");
    QProcess::execute("ffmpeg", {"-hide_banner",
                                 "-loglevel",
                                 "error",
                                 "-y",
                                 "-f",
                                 "lavfi",
                                 "-i",
                                 "testsrc=size=1280x720:rate=30",
                                 "-t",
                                 QString::number(kRawMinutes * 60),
                                 "-c:v",
                                 "libx264",
                                 "-preset",
                                 "ultrafast",
                                 "-g",
                                 "15",
                                 "-bf",
                                 "0",
                                 "-threads",
                                 "2",
                                 raw});
    QList<CameraTrackFile::Segment> segments;
    for (int i = 0; i < 10; ++i)
        segments.append({1000.0 + i * 60.0, 1000.0 + i * 60.0 + 55.0});
    const double stop = 1000.0 + kRawMinutes * 60.0;
    QElapsedTimer wall;
    wall.start();
    CameraTrackFile::align(raw, 1000.0, segments, {}, stop, dir.filePath("ours.camera.mp4"));
    const double alignOurs = wall.nsecsElapsed() / 1e9 / kRawMinutes;
    wall.restart();
    for (const auto& piece : CameraTrackFile::pieces(1000.0, segments, {}, stop, 600))
        QProcess::execute("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-ss",
                                     QString::number(piece.from), "-to", QString::number(piece.to),
                                     "-i", raw, "-c", "copy",
                                     dir.filePath(QStringLiteral("piece%1.mp4").arg(piece.at))});
    const double alignTheirs = wall.nsecsElapsed() / 1e9 / kRawMinutes;
    std::printf("camera track, per raw minute   ours %.4f s   ffmpeg -ss -c copy %.4f s\n",
                alignOurs, alignTheirs);
    std::printf("ratio ours/ffmpeg: writing cpu %.2f, dropped %d vs %d, align time %.2f\n",
                b.cpuPerSecond > 0 ? a.cpuPerSecond / b.cpuPerSecond : 0.0, a.dropped, b.dropped,
                alignTheirs > 0 ? alignOurs / alignTheirs : 0.0);
    return 0;
}
