// The Studio's preview of a 1080p canvas with a zoom and motion blur, shown in a 1280 × 720
// view on a private Xvfb: frames shown per second and frames dropped over 10 s of playing,
// and the latency of a seek until its frame is shown; beside it, in the same run on the same
// display, ffplay playing the same recording through a filter graph of the same work (crop
// and scale for the zoom, a three-frame mix for the blur, a scale to the view). Prints the
// ratio. Run by hand:
//   build/bench/StudioPlayerBench
#include "BenchProcesses.h"
#include "platform/media/MediaProbeCache.h"
#include "studio/StudioComposer.h"
#include "studio/StudioExport.h"
#include "studio/StudioPlayer.h"
#include "studio/StudioPlayerView.h"
#include "studio/StudioRenderer.h"
#include "studio/StudioRendererCache.h"
#include "support/TestDocumentServices.h"

#include <QApplication>
#include <QElapsedTimer>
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

    // Seeks while paused, to random times, until their frame is shown.
    const auto seekTimes = [&] {
        std::vector<double> seeks;
        QRandomGenerator random(46);
        for (int i = 0; i < 25; ++i) {
            const double t = random.bounded(13.0);
            QElapsedTimer seekTimer;
            seekTimer.start();
            player.seek(t);
            player.waitForFrame(30000);
            seeks.push_back(double(seekTimer.nsecsElapsed()) / 1e6);
        }
        std::sort(seeks.begin(), seeks.end());
        return seeks;
    };
    const std::vector<double> seeks = seekTimes();

    // The same with a key frame every second: a seek then decodes at most a second of
    // pictures before its own.
    const QString keyed = dir.filePath("keyed.mp4");
    if (!ffmpeg({"-i", movie, "-c:v", "libx264", "-preset", "veryfast", "-g", "30", "-pix_fmt",
                 "yuv420p", keyed}))
        return 1;
    player.replaceItem(std::make_shared<const StudioFramePlan>(StudioExport::composition(
        std::make_shared<const StudioComposer::Result>(
            StudioComposer::build(keyed, settings, 14, {}, std::nullopt, probes)),
        renderer)));
    player.waitForFrame(30000);
    const std::vector<double> keyedSeeks = seekTimes();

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
    const auto printSeeks = [](const char* what, const std::vector<double>& times) {
        std::printf("  seek to frame, %s: median %.1f ms, 90th %.1f ms, max %.1f ms (%zu seeks)\n",
                    what, times[times.size() / 2], times[times.size() * 9 / 10], times.back(),
                    times.size());
    };
    printSeeks("key frame every 250 frames", seeks);
    printSeeks("key frame every 30 frames", keyedSeeks);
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
