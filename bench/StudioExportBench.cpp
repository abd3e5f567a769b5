// The Studio export of a 60 s 1080p30 screen-like recording (zoom segments from clicks, a
// padded gradient background with shadow and rounded corners, the drawn cursor with motion
// blur) against an equivalent ffmpeg filter graph on the same source in the same run: wall
// time, media seconds per wall second, peak RSS, size and SSIM, on every core and on two;
// the x264 presets against "medium"; and the GIF path against palettegen/paletteuse.
// The CPU seconds of the export and of the graph are printed as a ratio. Our exports run
// with the application's allocator settings. Run by hand (it
// takes several minutes):
//   build/bench/StudioExportBench [--compare] [--load]
// --compare runs only the export against the graph on every core; --load runs it beside one
// busy process per core and says whether the export finished within 5 minutes.
// STUDIO_EXPORT_BENCH_BEFORE names another build's StudioExportBench whose export runs too
// (the figures before a change, in the same run). The child processes it starts inherit the
// environment, so the length holds for them too.
#include "export/MediaExport.h"
#include "platform/media/MediaWriter.h"
#include "platform/session/HeapMemory.h"
#include "recording/core/CursorTrack.h"
#include "studio/model/SmartZoom.h"
#include "studio/model/StudioSettings.h"
#include "studio/render/StudioExport.h"
#include "studio/render/StudioRenderer.h"
#include "support/TestDocumentServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr QSize kSize(1920, 1080);
constexpr int kFps = 30;
// The recording's length; STUDIO_EXPORT_BENCH_SECONDS shortens it for a quick try.
const int kSeconds = [] {
    const int asked = qEnvironmentVariableIntValue("STUDIO_EXPORT_BENCH_SECONDS");
    return asked > 0 ? asked : 60;
}();
constexpr int kGifFps = 15;
constexpr int kGifWidth = 800;

// The pointer's path as fractions of the recording: slow loops over the screen.
QPointF pointer(double t) {
    return {0.5 + 0.35 * std::sin(0.31 * t), 0.5 + 0.3 * std::sin(0.23 * t + 1)};
}

// A desktop-like frame: window chrome, rows of text scrolling now and then, a coloured
// panel. The pointer is not in the picture: the Studio draws it.
QImage screenFrame(int k) {
    QImage image(kSize, QImage::Format_ARGB32);
    image.fill(QColor(38, 42, 52));
    QPainter p(&image);
    p.fillRect(120, 80, 1680, 920, QColor(250, 250, 252));
    p.fillRect(120, 80, 1680, 56, QColor(222, 224, 230));
    p.setPen(QColor(40, 40, 40));
    p.setFont(QFont("DejaVu Sans", 20));
    // Scrolls for two seconds out of every five, like someone reading.
    const int scroll = (k % 150) < 60 ? (k % 150) * 3 : 180;
    for (int row = 0; row < 26; ++row)
        p.drawText(QPointF(170, 190 + row * 34 - scroll % 34),
                   QStringLiteral("Line %1: the quick brown fox jumps over the lazy dog %2")
                       .arg(row + (k / 150) * 5 + scroll / 34)
                       .arg((row * 7 + k / 30) % 97));
    p.fillRect(1300, 180, 440, 240, QColor(10, 132, 255));
    return image;
}

CursorTrack syntheticTrack() {
    CursorTrack track;
    track.region = QRectF(QPointF(0, 0), QSizeF(kSize));
    for (int i = 0; i <= kSeconds * 60; ++i) {
        const double t = i / 60.0;
        const QPointF at = pointer(t);
        track.samples.append({t, at.x(), at.y()});
    }
    // A click every 7 s gives the automatic zoom something to follow.
    for (double t = 3; t < kSeconds - 2; t += 7) {
        const QPointF at = pointer(t);
        track.clicks.append({t, at.x(), at.y()});
    }
    track.cursorHidden = true;
    return track;
}

StudioSettings project(const CursorTrack& track) {
    StudioSettings settings; // landscape 1080p, gradient, padding, shadow, rounded corners
    settings.setSegments(SmartZoom::segments(track.clicks, kSeconds, 2));
    settings.setMotionBlur(0.5);
    return settings;
}

std::shared_ptr<const StudioRenderer> rendererFor(const CursorTrack& track) {
    return std::make_shared<const StudioRenderer>(project(track), QSizeF(kSize), kSeconds, kFps,
                                                  std::make_shared<const CursorTrack>(track), false,
                                                  std::nullopt, nullptr, testPictures());
}

void writeSource(const QString& path) {
    MediaWriterSettings settings;
    settings.videoSize = kSize;
    settings.fps = kFps;
    settings.sampleRate = 48000;
    settings.crf = 16;
    settings.preset = "veryfast";
    auto writer = MediaWriter::create(path, settings);
    const int chunk = 48000 / kFps;
    std::vector<int16_t> tone(size_t(chunk), 0);
    for (int k = 0; k < kFps * kSeconds; ++k) {
        writer->appendVideo(screenFrame(k), k);
        for (int i = 0; i < chunk; ++i)
            tone[size_t(i)] = int16_t(std::sin((k * chunk + i) * 2 * M_PI * 330 / 48000) * 5000);
        writer->appendAudio(tone.data(), chunk);
    }
    writer->finish();
}

// The recording made once and kept for later runs (writing 60 s of painted and encoded
// frames takes minutes on a busy machine), linked to `path`. False when it could not
// be made.
bool keptSource(const QString& path) {
    const QString folder = QDir::tempPath() + "/vistrel-bench";
    const QString kept = QStringLiteral("%1/studio-export-source-%2x%3-%4fps-%5s-v1.mp4")
                             .arg(folder)
                             .arg(kSize.width())
                             .arg(kSize.height())
                             .arg(kFps)
                             .arg(kSeconds);
    if (!QFileInfo(kept).isFile()) {
        std::printf("writing a %d s %dx%d@%d screen-like recording (kept in %s)…\n", kSeconds,
                    kSize.width(), kSize.height(), kFps, qPrintable(folder));
        std::fflush(stdout);
        QDir().mkpath(folder);
        // Written beside it and renamed when whole: a run cut short leaves no half file.
        const QString partial = kept + ".part.mp4";
        writeSource(partial);
        if (!QFile::rename(partial, kept)) {
            std::printf("could not keep the recording at %s\n", qPrintable(kept));
            return false;
        }
    } else {
        std::printf("reusing the %d s recording %s\n", kSeconds, qPrintable(kept));
        std::fflush(stdout);
    }
    // A hard link (a copy on another file system): the export sees a plain file.
    return ::link(QFile::encodeName(kept).constData(), QFile::encodeName(path).constData()) == 0 ||
           QFile::copy(kept, path);
}

// One program run: wall seconds, CPU seconds and peak resident size of the process alone.
struct Run {
    double wall = -1;
    double cpu = 0;
    double peakMB = 0;
    bool ok = false;
};

Run spawn(const QStringList& command) {
    std::vector<QByteArray> bytes;
    for (const QString& a : command)
        bytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    Run run;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return run;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.wall = timer.nsecsElapsed() / 1e9;
    run.cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
              usage.ru_stime.tv_usec / 1e6;
    run.peakMB = usage.ru_maxrss / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// Runs a command of ours with the application's allocator settings (HeapMemory: every block
// of 1 MB and more gets pages of its own; each heap's top keeps a few MB free), set through
// the environment before it starts.
QStringList asTheApplication(const QStringList& command) {
    return QStringList{
               "env", QStringLiteral("MALLOC_MMAP_THRESHOLD_=%1").arg(HeapMemory::largeBlockBytes),
               QStringLiteral("MALLOC_TRIM_THRESHOLD_=%1").arg(HeapMemory::trimThresholdBytes)} +
           command;
}

// Limits a command to the first `cores` processors this process may run on (0: all of them).
QStringList onCores(int cores, QStringList command) {
    if (cores <= 0)
        return command;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof(allowed), &allowed);
    QStringList chosen;
    for (int cpu = 0; cpu < CPU_SETSIZE && chosen.size() < cores; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            chosen << QString::number(cpu);
    return QStringList{"taskset", "-c", chosen.join(',')} + command;
}

QString ffmpegLog(const QStringList& args) {
    QProcess process;
    process.start("ffmpeg", QStringList{"-hide_banner", "-nostats"} + args);
    process.waitForFinished(-1);
    return QString::fromUtf8(process.readAllStandardError());
}

// SSIM of two movies of the same size, frame by frame.
double ssim(const QString& a, const QString& b) {
    const QString log =
        ffmpegLog({"-i", a, "-i", b, "-lavfi",
                   "[0:v]format=yuv420p[a];[1:v]format=yuv420p[b];[a][b]ssim", "-f", "null", "-"});
    const auto m = QRegularExpression(R"(All:([0-9.]+))").match(log);
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

qint64 bytes(const QString& file) {
    return QFileInfo(file).size();
}

// An ffmpeg expression of the zoom at time `T`: each segment eases in and out over 0.5 s.
QString zoomExpression(const QList<ZoomSegment>& segments, const QString& T) {
    QString z = QStringLiteral("1");
    for (const ZoomSegment& s : segments)
        z += QStringLiteral("+%1*clip((%2-%3)/0.5,0,1)*clip((%4-%2)/0.5,0,1)")
                 .arg(s.scale - 1)
                 .arg(T)
                 .arg(s.start)
                 .arg(s.end);
    return z;
}

// The pointer's canvas position at time `T` as ffmpeg expressions.
QString pointerX(const QRectF& video, const QString& T) {
    return QStringLiteral("(%1+%2*(0.5+0.35*sin(0.31*%3)))")
        .arg(video.x())
        .arg(video.width())
        .arg(T);
}
QString pointerY(const QRectF& video, const QString& T) {
    return QStringLiteral("(%1+%2*(0.5+0.3*sin(0.23*%3+1)))")
        .arg(video.y())
        .arg(video.height())
        .arg(T);
}

// The same picture as an ffmpeg filter graph: the recording scaled into its place, its
// corners rounded by the renderer's mask, over the background with its shadow; the zoom
// following the pointer as crop and scale (zoompan); the cursor sprite laid over it.
// Motion blur has no counterpart in the graph.
QStringList graphCommand(const StudioRenderer& r, const QString& source, const QString& background,
                         const QString& mask, const QString& cursor, const QString& preset,
                         const QString& out) {
    const QRectF v = r.videoRect();
    const QString z = zoomExpression(r.segments(), "in_time");
    const QString zt = zoomExpression(r.segments(), "t");
    // Top-left of the zoomed view: centred on the pointer, kept inside the canvas.
    const auto origin = [&](const QString& zoom, const QString& T, bool horizontal) {
        const QString size = horizontal ? "1920" : "1080";
        const QString at = horizontal ? pointerX(v, T) : pointerY(v, T);
        return QStringLiteral("clip(%1-%2/(%3)/2,0,%2-%2/(%3))").arg(at, size, zoom);
    };
    const QPointF hot = r.cursorHotspot();
    const QString cx = QStringLiteral("(%1-(%2))*(%3)-%4")
                           .arg(pointerX(v, "t"), origin(zt, "t", true), zt)
                           .arg(hot.x());
    const QString cy = QStringLiteral("(%1-(%2))*(%3)-%4")
                           .arg(pointerY(v, "t"), origin(zt, "t", false), zt)
                           .arg(hot.y());
    const QString graph =
        QStringLiteral("[0:v]scale=%1:%2:flags=bicubic,format=rgba[v];"
                       "[2:v]format=gray,crop=%1:%2:%3:%4[m];"
                       "[v][m]alphamerge[vr];"
                       "[1:v][vr]overlay=%3:%4:shortest=1[c];"
                       "[c]zoompan=z='%5':x='%6':y='%7':d=1:s=1920x1080:fps=%8[zz];"
                       "[zz][3:v]overlay=x='%9':y='%10':shortest=1,format=yuv420p[out]")
            .arg(int(v.width()))
            .arg(int(v.height()))
            .arg(int(v.x()))
            .arg(int(v.y()))
            .arg(z, origin(z, "in_time", true), origin(z, "in_time", false))
            .arg(kFps)
            .arg(cx, cy);
    return {"ffmpeg",
            "-hide_banner",
            "-loglevel",
            "error",
            "-y",
            "-i",
            source,
            "-loop",
            "1",
            "-framerate",
            QString::number(kFps),
            "-i",
            background,
            "-loop",
            "1",
            "-framerate",
            QString::number(kFps),
            "-i",
            mask,
            "-loop",
            "1",
            "-framerate",
            QString::number(kFps),
            "-i",
            cursor,
            "-filter_complex",
            graph,
            "-map",
            "[out]",
            "-map",
            "0:a",
            "-c:v",
            "libx264",
            "-crf",
            "18",
            "-preset",
            preset,
            "-pix_fmt",
            "yuv420p",
            "-color_primaries",
            "bt709",
            "-color_trc",
            "bt709",
            "-colorspace",
            "bt709",
            "-c:a",
            "aac",
            "-b:a",
            "128k",
            "-t",
            QString::number(kSeconds),
            "-movflags",
            "+faststart",
            out};
}

// Child mode: one export, so that its time and memory are its own.
int childExport(const QStringList& args) {
    const QString source = args[2], out = args[3], preset = args[4];
    const bool gif = args[5] == "1";
    const auto track = CursorTrack::load(CursorTrack::fileFor(source));
    if (!track)
        return 2;
    StudioMovieWriter::Encoding encoding;
    encoding.preset = preset;
    try {
        StudioExport::exportMovieBlocking(source, rendererFor(*track), gif, out,
                                          {kGifFps, kGifWidth}, {}, encoding);
    } catch (const std::exception& e) {
        std::fprintf(stdout, "export failed: %s\n", e.what());
        return 1;
    }
    return 0;
}

void report(const char* label, const Run& run, const QString& file, double similarity) {
    std::printf("%-34s %7.1f s wall  %5.2fx real time  cpu %6.1f s  peak %6.0f MB  %8.2f MB"
                "  ssim %.4f%s\n",
                label, run.wall, run.wall > 0 ? kSeconds / run.wall : 0, run.cpu, run.peakMB,
                bytes(file) / 1e6, similarity, run.ok ? "" : "  FAILED");
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 6 && args[1] == "--child")
        return childExport(args);
    const bool compareOnly = args.contains("--compare");
    const bool load = args.contains("--load");

    QTemporaryDir dir;
    const QString source = dir.filePath("recording.mp4");
    if (!keptSource(source))
        return 1;
    const CursorTrack track = syntheticTrack();
    track.save(source);
    const auto renderer = rendererFor(track);
    std::printf("canvas %dx%d, video rect %.0f,%.0f %.0fx%.0f, %lld zoom segments, %d cores\n",
                renderer->canvas().width(), renderer->canvas().height(), renderer->videoRect().x(),
                renderer->videoRect().y(), renderer->videoRect().width(),
                renderer->videoRect().height(), qlonglong(renderer->segments().size()),
                QThread::idealThreadCount());

    // The graph's still inputs, straight from the renderer.
    const QString background = dir.filePath("background.png"), mask = dir.filePath("mask.png"),
                  cursor = dir.filePath("cursor.png");
    {
        QImage framed = renderer->background().convertToFormat(QImage::Format_RGB32);
        QPainter p(&framed);
        if (!renderer->shadow().isNull())
            p.drawImage(0, 0, renderer->shadow());
        p.end();
        framed.save(background);
        QImage m = renderer->mask().convertToFormat(QImage::Format_ARGB32);
        QImage grey(m.size(), QImage::Format_Grayscale8);
        for (int y = 0; y < m.height(); ++y)
            for (int x = 0; x < m.width(); ++x)
                grey.setPixel(
                    x, y,
                    qRgb(qAlpha(m.pixel(x, y)), qAlpha(m.pixel(x, y)), qAlpha(m.pixel(x, y))));
        grey.save(mask);
        if (renderer->cursorSprite())
            renderer->cursorSprite()->save(cursor);
    }

    const QString self = QCoreApplication::applicationFilePath();
    const auto ours = [&](const QString& out, const QString& preset, int cores, bool gif) {
        return spawn(onCores(
            cores, asTheApplication({self, "--child", source, out, preset, gif ? "1" : "0"})));
    };
    const QString before = qEnvironmentVariable("STUDIO_EXPORT_BENCH_BEFORE");
    // The export against the graph on `cores` processors (0: all), and the other build's.
    const auto compare = [&](int cores, const QString& preset) {
        std::printf("\n-- export against the ffmpeg graph, preset %s, %s --\n",
                    preset.toLatin1().constData(),
                    cores ? qPrintable(QStringLiteral("%1 cores").arg(cores)) : "all cores");
        std::fflush(stdout);
        const QString mine = dir.filePath(QStringLiteral("ours-%1.mp4").arg(cores));
        const QString theirs = dir.filePath(QStringLiteral("graph-%1.mp4").arg(cores));
        const Run a = ours(mine, preset, cores, false);
        const Run b = spawn(onCores(
            cores, graphCommand(*renderer, source, background, mask, cursor, preset, theirs)));
        const double agreement = ssim(mine, theirs);
        report("ours", a, mine, agreement);
        report("ffmpeg graph", b, theirs, agreement);
        if (!before.isEmpty()) {
            const QString earlier = dir.filePath(QStringLiteral("before-%1.mp4").arg(cores));
            const Run c = spawn(onCores(
                cores, asTheApplication({before, "--child", source, earlier, preset, "0"})));
            report("ours, the other build", c, earlier, ssim(earlier, theirs));
            std::printf("ratio ours / other build: time %.2f, cpu %.2f\n", a.wall / c.wall,
                        a.cpu / c.cpu);
        }
        std::printf("ratio ours / graph: time %.2f, cpu %.2f, size %.2f (ssim: the two "
                    "pictures); ours finished %s 5 minutes\n",
                    a.wall / b.wall, a.cpu / b.cpu, double(bytes(mine)) / bytes(theirs),
                    a.ok && a.wall <= 300 ? "within" : "NOT within");
        std::fflush(stdout);
    };

    const QString chosen = StudioMovieWriter::Encoding().preset;
    if (compareOnly || load) {
        // One busy process per core, stopped (by its own id) when the bench ends.
        std::vector<std::unique_ptr<QProcess>> busy;
        if (load) {
            for (int i = 0; i < QThread::idealThreadCount(); ++i) {
                busy.push_back(std::make_unique<QProcess>());
                busy.back()->start("sh", {"-c", "while :; do :; done"});
            }
            std::printf("\n-- beside %d busy processes (one per core) --\n", int(busy.size()));
        }
        compare(0, chosen);
        for (auto& process : busy) {
            process->kill();
            process->waitForFinished();
        }
        return 0;
    }

    std::printf("\n-- x264 presets of the export (CRF 18, all cores) --\n");
    const QString medium = dir.filePath("ours-medium.mp4");
    const Run mediumRun = ours(medium, "medium", 0, false);
    report("ours medium", mediumRun, medium, 1.0);
    for (const char* preset : {"faster", "veryfast"}) {
        const QString out = dir.filePath(QStringLiteral("ours-%1.mp4").arg(preset));
        const Run run = ours(out, preset, 0, false);
        const QString label = QStringLiteral("ours %1 (size %2 of medium)")
                                  .arg(preset)
                                  .arg(double(bytes(out)) / bytes(medium), 0, 'f', 3);
        report(label.toLatin1().constData(), run, out, ssim(out, medium));
    }

    for (const int cores : {0, 2})
        compare(cores, chosen);

    std::printf("\n-- GIF, %d fps, %d px wide --\n", kGifFps, kGifWidth);
    const QString ourGif = dir.filePath("ours.gif");
    const Run gifRun = ours(ourGif, chosen, 0, true);
    std::printf("ours, whole path (render + movie + GIF): %.1f s, %.2f MB%s\n", gifRun.wall,
                bytes(ourGif) / 1e6, gifRun.ok ? "" : " FAILED");
    const QString edited = dir.filePath("ours-0.mp4");
    const QString stepGif = dir.filePath("ours-step.gif");
    QElapsedTimer step;
    step.start();
    MediaExport::exportGIFBlocking(edited, std::nullopt, kGifFps, kGifWidth, stepGif);
    const double ourStep = step.nsecsElapsed() / 1e9;
    const QString cliGif = dir.filePath("ffmpeg.gif");
    const Run cli =
        spawn({"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-i", edited, "-lavfi",
               QStringLiteral("fps=%1,scale=%2:-1:flags=lanczos,split[a][b];[a]palettegen[p];[b][p]"
                              "paletteuse")
                   .arg(kGifFps)
                   .arg(kGifWidth),
               cliGif});
    std::printf("GIF step from the exported movie: ours %.1f s %.2f MB, ffmpeg %.1f s %.2f MB "
                "(ratio time %.2f, size %.2f)\n",
                ourStep, bytes(stepGif) / 1e6, cli.wall, bytes(cliGif) / 1e6, ourStep / cli.wall,
                double(bytes(stepGif)) / bytes(cliGif));
    return 0;
}
