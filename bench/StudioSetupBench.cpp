// Studio renderer set-up at 1080p and 2160p with a one-hour cursor track (two smoothed paths
// of 432 002 samples each) and 20 burnt-in captions: cold, and warm (a cursor-size change
// with the caches of the previous renderer), against the ffmpeg command line making the
// same canvas (gradient, frame, blurred shadow at the same sigma) as one frame, in the same
// run. Goal: warm within a look change's 50 ms and at most 0.25 × ffmpeg's time.
// Run by hand: build/bench/StudioSetupBench
#include "studio/render/StudioRenderer.h"
#include "studio/render/StudioRendererCache.h"
#include "support/TestDocumentServices.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

double seconds(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

// An hour of pointer movement at 60 Hz: slow loops with a little jitter.
std::shared_ptr<const CursorTrack> hourTrack() {
    auto track = std::make_shared<CursorTrack>();
    for (int i = 0; i <= 3600 * 60; ++i) {
        const double t = i / 60.0;
        track->samples.append({t, 0.5 + 0.3 * std::sin(t * 0.7) + 0.002 * std::sin(t * 37),
                               0.5 + 0.3 * std::cos(t * 0.5)});
    }
    return track;
}

StudioSettings project(qint64 resolution, double cursorSize) {
    StudioSettings s;
    s.setResolution(resolution);
    s.setCursorSize(cursorSize);
    QList<CaptionCue> cues;
    for (int i = 0; i < 20; ++i)
        cues.append({QUuid::createUuid(), i * 3.0, i * 3.0 + 2.5,
                     QStringLiteral("Caption number %1 says what happens on the screen").arg(i)});
    s.setCaptions(cues);
    s.setBurnCaptions(true);
    return s;
}

double ffmpegCanvas(QSize canvas, const StudioRenderer& r) {
    const QRectF v = r.videoRect();
    const double sigma = 26 * r.unit() * r.settings().background().shadow;
    const double drop = 14 * r.unit() * r.settings().background().shadow;
    const QString size = QStringLiteral("%1x%2").arg(canvas.width()).arg(canvas.height());
    const QString box = QStringLiteral("x=%1:y=%2:w=%3:h=%4")
                            .arg(v.x())
                            .arg(v.y() + drop)
                            .arg(v.width())
                            .arg(v.height());
    const QString frame =
        QStringLiteral("x=%1:y=%2:w=%3:h=%4").arg(v.x()).arg(v.y()).arg(v.width()).arg(v.height());
    const QString graph =
        QStringLiteral("gradients=s=%1:c0=0x4158d0:c1=0xc850c0:n=2:d=1,format=rgba[bg];"
                       "color=black@0:s=%1:d=1,format=rgba,drawbox=%2:color=black@0.385:t=fill,"
                       "gblur=sigma=%3[sh];[bg][sh]overlay,drawbox=%4:color=white:t=fill")
            .arg(size, box)
            .arg(sigma)
            .arg(frame);
    return seconds([&] {
        QProcess p;
        p.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-filter_complex",
                           graph, "-frames:v", "1", "-f", "null", "-"});
        p.waitForFinished(-1);
    });
}

} // namespace

int main(int argc, char** argv) {
    // Set-up draws into images only: no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const auto track = hourTrack();
    double worstRatio = 0;
    double worstWarm = 0;
    for (const qint64 resolution : {qint64(1080), qint64(2160)}) {
        const QSizeF source(resolution * 16 / 9, resolution);
        auto cache = std::make_shared<StudioRendererCache>();
        std::unique_ptr<StudioRenderer> cold;
        const double coldTime = seconds([&] {
            cold =
                std::make_unique<StudioRenderer>(project(resolution, 1.6), source, 3600, 60, track,
                                                 false, std::nullopt, cache.get(), testPictures());
        });
        std::unique_ptr<StudioRenderer> warm;
        const double warmTime = seconds([&] {
            warm =
                std::make_unique<StudioRenderer>(project(resolution, 2.0), source, 3600, 60, track,
                                                 false, std::nullopt, cache.get(), testPictures());
        });
        const double theirs = ffmpegCanvas(cold->canvas(), *cold);
        std::printf("%lldp: canvas %dx%d, %zu path samples; cold %.1f ms, warm %.1f ms; ffmpeg "
                    "canvas %.1f ms\n",
                    static_cast<long long>(resolution), cold->canvas().width(),
                    cold->canvas().height(), cold->cursorPath().xs().size(), coldTime * 1e3,
                    warmTime * 1e3, theirs * 1e3);
        worstRatio = std::max(worstRatio, warmTime / theirs);
        worstWarm = std::max(worstWarm, warmTime);
    }
    std::printf("warm set-up: worst %.1f ms (goal <= 50), ratio to ffmpeg %.2f (goal <= 0.25)\n",
                worstWarm * 1e3, worstRatio);
    return 0;
}
