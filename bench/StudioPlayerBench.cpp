// The Studio's preview of a 1080p canvas with a zoom and motion blur, shown in a 1280 × 720
// view on a private Xvfb: frames shown per second and frames dropped over 10 s of playing,
// and the latency of a seek until a picture is shown and until its own frame is; beside it,
// in the same run on the same display, ffplay playing the same recording through a filter
// graph of the same work (crop and scale for the zoom, a three-frame mix for the blur, a
// scale to the view). Prints the ratio. Seeks are timed in the synthetic recording, the same
// with a key frame every second, and a recording made like an import: an xterm and an xedit
// session on the display recorded by ffmpeg and encoded with libx264 as cameras and other
// programs write it (B-frames, a key frame every 250 frames), made once and kept.
// Goal for the import: its own frame shown within a median of 100 ms, 90th percentile 200 ms.
// Run by hand:
//   build/bench/StudioPlayerBench
#include "BenchProcesses.h"
#include "platform/media/MediaProbeCache.h"
#include "studio/render/StudioComposer.h"
#include "studio/render/StudioExport.h"
#include "studio/render/StudioRenderer.h"
#include "studio/render/StudioRendererCache.h"
#include "studio/window/StudioPlayer.h"
#include "studio/window/StudioPlayerView.h"
#include "support/TestDocumentServices.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <cstdio>

namespace {

constexpr double kPlaySeconds = 10;

using BenchProcesses::ffmpeg;

struct FfplayRun {
    bool ok = false;
    double seconds = 0;
    int dropped = -1;
};

// ffplay shows the zoomed, blurred picture at the view's size for kPlaySeconds; its status
// line counts the frames it dropped ("fd=").
FfplayRun ffplay(const QString& display, const QString& movie) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.insert("SDL_AUDIODRIVER", "dummy");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    p.start("ffplay",
            {"-hide_banner", "-autoexit", "-an", "-stats", "-framedrop", "-t",
             QString::number(kPlaySeconds), "-vf",
             "crop=iw/2:ih/2:iw/3:ih/4,scale=1920:1080,tmix=frames=3,scale=1280:720", movie});
    FfplayRun run;
    if (!p.waitForFinished(int(kPlaySeconds * 1000) + 30000))
        return run;
    run.seconds = double(timer.nsecsElapsed()) / 1e9;
    const QString out = QString::fromUtf8(p.readAll());
    const auto matches = QRegularExpression("fd=\\s*(\\d+)").globalMatch(out);
    QRegularExpressionMatchIterator it = matches;
    while (it.hasNext())
        run.dropped = it.next().captured(1).toInt();
    run.ok = p.exitCode() == 0;
    return run;
}

// The recording made like an import, kept in the temporary folder for later runs (it takes
// its length in real time to record), linked to `path`. Recorded on `display` before any
// window of ours shows there.
bool importedRecording(const QString& display, const QString& path) {
    const QString folder = QDir::tempPath() + "/vistrel-bench";
    const QString kept = folder + "/studio-player-import-1080p-g250-v1.mp4";
    if (!QFileInfo(kept).isFile()) {
        std::printf("recording an xterm and xedit session for the import (kept in %s)…\n",
                    qPrintable(folder));
        std::fflush(stdout);
        QDir().mkpath(folder);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        QProcess editor, terminal;
        for (QProcess* p : {&editor, &terminal})
            p->setProcessEnvironment(env);
        editor.start("xedit", {"-geometry", "900x1000+1000+20", "/usr/include/stdio.h"});
        // A terminal that lists files, then prints the time and load ten times a second.
        terminal.start("xterm", {"-geometry", "110x60+10+10", "-e", "sh", "-c",
                                 "while :; do ls -la /usr/lib/x86_64-linux-gnu | head -300; "
                                 "for i in $(seq 50); do date; cat /proc/loadavg; sleep 0.1; "
                                 "done; done"});
        editor.waitForStarted();
        terminal.waitForStarted();
        QThread::sleep(1); // the windows map and draw
        const QString lossless = kept + ".grab.mkv";
        const QString partial = kept + ".part.mp4";
        const bool made =
            ffmpeg({"-f", "x11grab", "-framerate", "30", "-video_size", "1920x1080", "-i", display,
                    "-t", "14", "-c:v", "libx264", "-preset", "ultrafast", "-qp", "0", lossless}) &&
            ffmpeg(
                {"-i", lossless, "-c:v", "libx264", "-g", "250", "-pix_fmt", "yuv420p", partial});
        for (QProcess* p : {&editor, &terminal}) {
            p->kill();
            p->waitForFinished(3000);
        }
        QFile::remove(lossless);
        if (!made || !QFile::rename(partial, kept)) {
            QFile::remove(partial);
            return false;
        }
    } else {
        std::printf("reusing the import-like recording %s\n", qPrintable(kept));
    }
    return QFile::link(kept, path) || QFile::copy(kept, path);
}

} // namespace

int main(int argc, char** argv) {
    QProcess xvfb;
    const QString display = BenchProcesses::startXvfb(xvfb, QSize(1920, 1080));
    if (display.isEmpty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    qputenv("DISPLAY", display.toUtf8());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString imported = dir.filePath("imported.mp4");
    if (!importedRecording(display, imported)) {
        std::fprintf(stderr, "could not record the import-like movie\n");
        return 1;
    }

    const QString movie = dir.filePath("recording.mp4");
    if (!ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=14", "-c:v",
                 "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", movie}))
        return 1;

    // A landscape 1080p project zoomed 2× on a fixed point for the whole time, motion blur on.
    StudioSettings settings;
    ZoomSegment zoom;
    zoom.start = 0.5;
    zoom.end = 13.5;
    zoom.scale = 2;
    zoom.follow = false;
    zoom.focusX = 0.6;
    zoom.focusY = 0.45;
    settings.setSegments({zoom});
    settings.setMotionBlur(1);
    MediaProbeCache probes;
    auto composition = std::make_shared<const StudioComposer::Result>(
        StudioComposer::build(movie, settings, 14, {}, std::nullopt, probes));
    auto renderer =
        StudioRenderer::make(settings, QSizeF(1920, 1080), 14, 30, nullptr, false, std::nullopt,
                             std::make_shared<StudioRendererCache>(), testPictures())
            .result();
    auto plan =
        std::make_shared<const StudioFramePlan>(StudioExport::composition(composition, renderer));

    StudioPlayer player(false);
    StudioPlayerView view(player);
    view.resize(1280, 720);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return 1;
    player.replaceItem(plan);
    player.seek(1.0);
    player.waitForFrame(30000);

    // Playing.
    const int shownBefore = player.framesShown();
    QElapsedTimer timer;
    timer.start();
    player.play();
    QTest::qWaitFor([&] { return timer.elapsed() >= kPlaySeconds * 1000; },
                    int(kPlaySeconds * 1000) + 1000);
    const double elapsed = double(timer.nsecsElapsed()) / 1e9;
    const double played = player.currentTime() - 1.0;
    player.pause();
    const int shown = player.framesShown() - shownBefore;
    const int dropped = player.framesDropped();

    // Seeks while paused, to random times: until a picture is shown (the nearest at hand
    // first), and until the frame of that time is.
    struct Seeks {
        std::vector<double> shown, exact;
    };
    const auto seekTimes = [&] {
        Seeks seeks;
        QRandomGenerator random(46);
        QElapsedTimer seekTimer;
        bool waiting = false;
        const QMetaObject::Connection shown =
            QObject::connect(&player, &StudioPlayer::frameChanged, [&] {
                if (std::exchange(waiting, false))
                    seeks.shown.push_back(double(seekTimer.nsecsElapsed()) / 1e6);
            });
        for (int i = 0; i < 25; ++i) {
            const double t = random.bounded(13.0);
            seekTimer.start();
            waiting = true;
            player.seek(t);
            player.waitForFrame(30000);
            seeks.exact.push_back(double(seekTimer.nsecsElapsed()) / 1e6);
            if (std::exchange(waiting, false))
                seeks.shown.push_back(seeks.exact.back());
        }
        QObject::disconnect(shown);
        std::sort(seeks.shown.begin(), seeks.shown.end());
        std::sort(seeks.exact.begin(), seeks.exact.end());
        return seeks;
    };
    const Seeks seeks = seekTimes();

    // The same with a key frame every second: a seek then decodes at most a second of
    // pictures before its own.
    const QString keyed = dir.filePath("keyed.mp4");
    if (!ffmpeg({"-i", movie, "-c:v", "libx264", "-preset", "veryfast", "-g", "30", "-pix_fmt",
                 "yuv420p", keyed}))
        return 1;
    // The seeks of the same look over another recording.
    const auto seeksIn = [&](const QString& recording) {
        player.replaceItem(std::make_shared<const StudioFramePlan>(StudioExport::composition(
            std::make_shared<const StudioComposer::Result>(
                StudioComposer::build(recording, settings, 14, {}, std::nullopt, probes)),
            renderer)));
        player.waitForFrame(30000);
        return seekTimes();
    };
    const Seeks keyedSeeks = seeksIn(keyed);
    // The import-like recording: a screen session.
    const Seeks importSeeks = seeksIn(imported);

    const FfplayRun yardstick = ffplay(display, movie);
    const double oursFps = shown / elapsed;
    // ffplay shows every frame it does not drop, over its wall time.
    const double ffplayFps =
        yardstick.ok ? (30.0 * kPlaySeconds - std::max(0, yardstick.dropped)) / yardstick.seconds
                     : 0;

    std::printf("Studio preview, 1080p canvas, zoom 2x + motion blur, view 1280x720, %d threads\n",
                QThread::idealThreadCount());
    std::printf("  played %.2f s of movie in %.2f s: %d frames shown (%.1f fps), %d dropped\n",
                played, elapsed, shown, oursFps, dropped);
    const auto printSeeks = [](const char* what, const Seeks& times) {
        const auto line = [](const char* until, const std::vector<double>& t) {
            std::printf("    until %-14s median %6.1f ms, 90th %6.1f ms, max %6.1f ms\n", until,
                        t[t.size() / 2], t[t.size() * 9 / 10], t.back());
        };
        std::printf("  seeks, %s (%zu):\n", what, times.exact.size());
        line("a picture:", times.shown);
        line("its frame:", times.exact);
    };
    printSeeks("synthetic, key frame every 250 frames", seeks);
    printSeeks("synthetic, key frame every 30 frames", keyedSeeks);
    printSeeks("import-like screen session, libx264 -g 250", importSeeks);
    std::printf("  import-like: until its own frame shows, median %.1f ms (goal <= 100, ratio "
                "%.2f), 90th percentile %.1f ms (goal <= 200, ratio %.2f)\n",
                importSeeks.exact[importSeeks.exact.size() / 2],
                importSeeks.exact[importSeeks.exact.size() / 2] / 100,
                importSeeks.exact[importSeeks.exact.size() * 9 / 10],
                importSeeks.exact[importSeeks.exact.size() * 9 / 10] / 200);
    if (yardstick.ok) {
        std::printf("ffplay, same recording, crop+scale+tmix=3+scale: %.2f s wall for %.0f s, "
                    "%d frames dropped (about %.1f fps)\n",
                    yardstick.seconds, kPlaySeconds, yardstick.dropped, ffplayFps);
        std::printf("ratio (ours / ffplay), frames shown per second: %.2f\n", oursFps / ffplayFps);
    } else {
        std::printf("ffplay did not run\n");
    }
    xvfb.terminate();
    xvfb.waitForFinished(3000);
    return 0;
}
