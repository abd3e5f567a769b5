// The camera cut-out's cost per frame on one thread: the person mask of a 1280 × 720 camera
// picture (the hand-marked portrait's person in front of a wall), and the 1080p Studio frame
// with the camera bubble, drawn with the switch off (no mask) and on (mask, then the person
// drawn through it), in the same run.
// Goal: the mask within 10 ms, so that preview and export keep their frame rates.
// Run by hand: build/bench/PersonSegmenterBench [--dump <folder>] (writes both frames and
// the mask as PNGs to look at).
#include "platform/segmentation/PersonMaskFinder.h"
#include "studio/render/PersonSegmenter.h"
#include "studio/render/StudioRenderer.h"
#include "support/PortraitFixture.h"
#include "support/TestDocumentServices.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The median of `runs` timings in milliseconds: a busy machine slows some runs a lot, never
// speeds any.
double medianMs(int runs, const std::function<void()>& work) {
    work(); // warm up
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    return times[size_t(runs / 2)];
}

QImage cameraPicture() {
    return PortraitFixture::pasted(QColor(196, 204, 188))
        .copy(0, 0, 256, 144)
        .scaled(1280, 720, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QImage camera = cameraPicture();
    const QSize size(1920, 1080);
    // A screen of rules on a gradient, so that what shows through the cut-out is plain.
    QImage screen(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(screen.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = x % 40 == 0 || y % 40 == 0
                          ? qRgb(250, 250, 250)
                          : qRgb(40 + 160 * x / size.width(), 60 + 120 * y / size.height(), 140);
    }
    auto track = std::make_shared<CursorTrack>();
    track->samples.append({0, 0.5, 0.5});
    track->samples.append({10, 0.5, 0.5});

    const PersonSegmenter segmenter(PersonMaskFinder::create());
    const int runs = 30;
    const double mask = medianMs(runs, [&] { segmenter.mask(camera); });

    StudioSettings off;
    off.setResolution(1080);
    StudioSettings on = off;
    on.setCameraRemoveBackground(true);
    const StudioRenderer bubble(off, size, 10, 30, track, true, std::nullopt, nullptr,
                                testPictures());
    const StudioRenderer cutout(on, size, 10, 30, track, true, std::nullopt, nullptr,
                                testPictures());
    const double frameOff = medianMs(runs, [&] { bubble.render(screen, camera, {}, 4.2); });
    const double frameOn =
        medianMs(runs, [&] { cutout.render(screen, camera, segmenter.mask(camera), 4.2); });

    const QStringList args = app.arguments();
    const qsizetype dumpAt = args.indexOf("--dump");
    if (dumpAt >= 0 && dumpAt + 1 < args.size()) {
        const QString folder = args[dumpAt + 1];
        QDir().mkpath(folder);
        const QImage mask = segmenter.mask(camera);
        mask.save(folder + "/camera-mask.png");
        bubble.render(screen, camera, {}, 4.2).save(folder + "/frame-switch-off.png");
        cutout.render(screen, camera, mask, 4.2).save(folder + "/frame-switch-on.png");
    }

    std::printf("ms on one thread (median of %d):\n", runs);
    std::printf("  camera mask, 1280 x 720       %6.2f (switch off: 0, no mask)\n", mask);
    std::printf("  1080p frame, switch off       %6.2f\n", frameOff);
    std::printf("  1080p frame, switch on        %6.2f\n", frameOn);
    std::printf("camera mask %.2f ms (goal <= 10); frame with the cut-out %.2f x the frame "
                "without\n",
                mask, frameOn / frameOff);
    return 0;
}
