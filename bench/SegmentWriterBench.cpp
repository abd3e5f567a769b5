// The segment writer and the join against the ffmpeg command line, in one run:
//   1. 60 s of 1920 × 1080 screen-like frames at 30 fps through SegmentWriter, against ffmpeg
//      encoding the same raw frames (piped in) at the same settings;
//   2. a join of 10 segments against `ffmpeg -f concat -c copy`.
// Wall and CPU time of each, and the ratios on the last line. Run by hand:
//   build/bench/SegmentWriterBench
#include "platform/media/SegmentWriter.h"
#include "recording/core/SegmentFiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

// The ffmpeg arguments in ffmpegEncode spell this size out as 1920x1080. Change both together, or
// ffmpeg cuts the raw byte stream into frames at the wrong places.
constexpr QSize kSize(1920, 1080);
constexpr int kFps = 30;
constexpr int kSeconds = 60;
// Part count for both joins; with the 6 s source segment they add up to 60 s.
constexpr int kSegments = 10;

// A desktop-like frame: panels, rows of text and a window that moves and scrolls.
QImage screenFrame(int k) {
    // Four bytes per pixel, which lie in memory as B, G, R, X on a little-endian machine, so
    // ffmpeg can read the buffer as bgra. A row is 1920 × 4 = 7680 bytes with no padding, and a
    // frame is 8,294,400 bytes.
    QImage image(kSize, QImage::Format_RGB32);
    image.fill(QColor(38, 42, 52));
    QPainter p(&image);
    p.fillRect(0, 0, kSize.width(), 30, QColor(22, 24, 30));
    // The window starts at x = 200 and swings by up to 300 pixels: k = 63 gives sin(1.575), so x =
    // 500, and the right edge at 1700 is still on screen.
    const int x = 200 + int(std::lround(300 * std::sin(k / 40.0)));
    p.fillRect(x, 120, 1200, 800, QColor(250, 250, 252));
    p.fillRect(x, 120, 1200, 36, QColor(222, 224, 230));
    p.setPen(QColor(40, 40, 40));
    p.setFont(QFont("DejaVu Sans", 14));
    const int scroll = (k * 2) % 44;
    // The second number in each row depends on k, so the text differs from one frame to the next
    // and the encoder has real changes to code. The last baseline is at most 190 + 31 × 22 = 872,
    // above the window's lower edge at 920.
    for (int row = 0; row < 32; ++row)
        p.drawText(QPointF(x + 40, 190 + row * 22 - scroll),
                   QStringLiteral("Line %1: the quick brown fox jumps over the lazy dog %2")
                       .arg(row + k / 22)
                       .arg((row * 7 + k) % 97));
    return image;
}

// User plus system time so far, so callers take the difference of two readings. RUSAGE_SELF covers
// all threads of this process; RUSAGE_CHILDREN counts a child only after it has ended and been
// waited for.
double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Both in seconds. With several threads at work, cpu can be larger than wall.
struct Cost {
    double wall = 0;
    double cpu = 0;
};

// Our writer, not live, so every frame is encoded as ffmpeg encodes every frame.
Cost writeSegment(const QString& path, const std::vector<QImage>& frames, int count) {
    QElapsedTimer wall;
    wall.start();
    const double cpu = cpuSeconds(RUSAGE_SELF);
    SegmentWriterSettings settings;
    settings.size = kSize;
    settings.fps = kFps;
    settings.realTime = false;
    auto writer = SegmentWriter::create(path, settings);
    // The prepared frames repeat in a cycle, and the time stamps start at 100 s and rise by 1/30
    // s: frame 30 is stamped 101.0.
    for (int i = 0; i < count; ++i)
        writer->appendVideo(frames[size_t(i) % frames.size()], 100.0 + double(i) / kFps);
    // Finishing belongs to the measured work, so the clocks are read after it.
    writer->finish();
    return {wall.nsecsElapsed() / 1e9, cpuSeconds(RUSAGE_SELF) - cpu};
}

// ffmpeg with the writer's settings, reading the same frames as raw BGRA from a pipe; the
// CPU is ffmpeg's own.
Cost ffmpegEncode(const QString& path, const std::vector<QImage>& frames, int count) {
    // Taken from the writer's own formula, so both encoders aim at the same rate. Format 'f' with
    // no decimals keeps a large number out of exponent notation.
    const QString rate =
        QString::number(SegmentWriter::bitRate(kSize, kFps, SegmentCodec::h264), 'f', 0);
    QProcess ffmpeg;
    QElapsedTimer wall;
    wall.start();
    const double cpu = cpuSeconds(RUSAGE_CHILDREN);
    // Options before "-i" describe the raw input and those after it the output, which is why
    // "-pix_fmt" appears twice. A key frame is due at least every 2 × 30 = 60 frames.
    ffmpeg.start("ffmpeg", {"-hide_banner",
                            "-loglevel",
                            "error",
                            "-y",
                            "-f",
                            "rawvideo",
                            "-pix_fmt",
                            "bgra",
                            "-s",
                            "1920x1080",
                            "-r",
                            QString::number(kFps),
                            "-i",
                            "-",
                            "-c:v",
                            "libx264",
                            "-preset",
                            "veryfast",
                            "-tune",
                            "zerolatency",
                            "-profile:v",
                            "high",
                            "-b:v",
                            rate,
                            "-g",
                            QString::number(2 * kFps),
                            "-bf",
                            "0",
                            "-pix_fmt",
                            "yuv420p",
                            "-colorspace",
                            "bt709",
                            "-color_primaries",
                            "bt709",
                            "-color_trc",
                            "bt709",
                            "-movflags",
                            "frag_keyframe+empty_moov+default_base_moof",
                            "-frag_duration",
                            "1000000",
                            "-f",
                            "mov",
                            path});
    ffmpeg.waitForStarted();
    for (int i = 0; i < count; ++i) {
        const QImage& frame = frames[size_t(i) % frames.size()];
        ffmpeg.write(reinterpret_cast<const char*>(frame.constBits()), frame.sizeInBytes());
        // write() only queues the data, and 1800 frames would be about 15 GB. The queue is
        // therefore drained to 64 MiB: eight frames (66,355,200 bytes) fit, the ninth makes the
        // loop wait.
        while (ffmpeg.bytesToWrite() > 64 << 20)
            ffmpeg.waitForBytesWritten(-1);
    }
    // End of input is what tells ffmpeg to write out the rest and exit.
    ffmpeg.closeWriteChannel();
    // Must come before the CPU reading, since the child's time is added only once it has been
    // waited for.
    ffmpeg.waitForFinished(-1);
    return {wall.nsecsElapsed() / 1e9, cpuSeconds(RUSAGE_CHILDREN) - cpu};
}

// Runs inside this process, hence RUSAGE_SELF, unlike ffmpegConcat.
Cost join(const QStringList& segments, const QString& output) {
    QElapsedTimer wall;
    wall.start();
    const double cpu = cpuSeconds(RUSAGE_SELF);
    SegmentFiles::join(segments, output);
    return {wall.nsecsElapsed() / 1e9, cpuSeconds(RUSAGE_SELF) - cpu};
}

Cost ffmpegConcat(const QString& list, const QString& output) {
    QElapsedTimer wall;
    wall.start();
    const double cpu = cpuSeconds(RUSAGE_CHILDREN);
    // Blocks until ffmpeg has ended, so its CPU time is in the next reading. "-safe 0" lets the
    // list name absolute paths.
    QProcess::execute("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "concat",
                                 "-safe", "0", "-i", list, "-c", "copy", output});
    return {wall.nsecsElapsed() / 1e9, cpuSeconds(RUSAGE_CHILDREN) - cpu};
}

// Names run from base.part1.mov to base.part10.mov, and the returned list keeps that order, which
// is the order of joining.
QStringList copies(const QString& source, const QString& folder, const QString& base) {
    QStringList parts;
    for (int n = 1; n <= kSegments; ++n) {
        parts.append(QStringLiteral("%1/%2.part%3.mov").arg(folder, base).arg(n));
        QFile::copy(source, parts.last());
    }
    return parts;
}

void print(const char* what, const Cost& cost) {
    std::printf("%-34s wall %7.2f s   cpu %7.2f s\n", what, cost.wall, cost.cpu);
}

} // namespace

int main(int argc, char** argv) {
    // Text is painted into the frames, which needs a GUI application; no display is used.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    std::vector<QImage> frames;
    // Painted before any clock starts, so neither encoder is charged for it. The 90 frames take
    // about 750 MB.
    for (int k = 0; k < 90; ++k)
        frames.push_back(screenFrame(k));
    // 60 × 30 = 1800 frames, so each of the 90 images is encoded 20 times.
    const int count = kSeconds * kFps;

    const Cost ours = writeSegment(dir.filePath("ours.mov"), frames, count);
    print("SegmentWriter, 60 s 1080p30", ours);
    const Cost theirs = ffmpegEncode(dir.filePath("ffmpeg.mov"), frames, count);
    print("ffmpeg libx264, same settings", theirs);
    std::printf("files: %lld and %lld bytes\n", QFileInfo(dir.filePath("ours.mov")).size(),
                QFileInfo(dir.filePath("ffmpeg.mov")).size());

    // Ten 6-second segments, the same file each time.
    writeSegment(dir.filePath("six.mov"), frames, 6 * kFps);
    const QStringList ourParts = copies(dir.filePath("six.mov"), dir.path(), "A");
    const QStringList theirParts = copies(dir.filePath("six.mov"), dir.path(), "B");
    QFile list(dir.filePath("list.txt"));
    list.open(QIODevice::WriteOnly);
    for (const QString& part : theirParts)
        list.write(QStringLiteral("file '%1'\n").arg(part).toUtf8());
    // Closing flushes the list to disk before ffmpeg opens it by name.
    list.close();
    const Cost joined = join(ourParts, dir.filePath("A.mp4"));
    print("join of 10 segments", joined);
    const Cost concat = ffmpegConcat(list.fileName(), dir.filePath("B.mp4"));
    print("ffmpeg -f concat -c copy", concat);

    // Below 1 means our side was cheaper. The lower bound of 1e-9 avoids a division by zero when a
    // short run shows no CPU time.
    std::printf("ratio writer/ffmpeg: wall %.2f cpu %.2f; join/concat: wall %.2f cpu %.2f\n",
                ours.wall / theirs.wall, ours.cpu / std::max(theirs.cpu, 1e-9),
                joined.wall / concat.wall, joined.cpu / std::max(concat.cpu, 1e-9));
    return 0;
}
