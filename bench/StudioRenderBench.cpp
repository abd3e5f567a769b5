// Studio frame rendering on one thread at 1080p and 2160p (the median frame), one case per
// feature, against the ffmpeg command line running the equivalent RGBA graph (background,
// scale, overlay, crop/scale zoom, gblur on an area) over the same frames with one thread, in
// the same run.
// Goals at 1080p: background + zoom + cursor within 16 ms and no slower than the graph; every
// feature within the preview's 33 ms. Then a look change: a renderer made with warm caches
// plus its first frame, against ffmpeg seeking to that frame and making it through the graph
// (goal: at most 0.25 × ffmpeg's time). The ratio is on the last line.
// Run by hand: build/bench/StudioRenderBench [--dump <folder>] (writes each 1080p frame as a
// PNG to look at).
#include "studio/render/StudioRenderer.h"
#include "studio/render/StudioRendererCache.h"
#include "support/TestDocumentServices.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double seconds(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

// A recording's frame: a smooth colour pattern under a grid of fine lines, like the text
// and rules of a screen, so that blurs and cells show.
QImage pattern(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    const int step = std::max(8, size.height() / 60);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const bool rule = x % step == 0 || y % step == 0 || (x / 3 + y) % (4 * step) == 0;
            line[x] = rule ? qRgb(250, 250, 250)
                           : qRgb(40 + 160 * x / size.width(), 60 + 120 * y / size.height(), 140);
        }
    }
    return image;
}

// Ten seconds of a pointer circling the picture, with a click every second.
std::shared_ptr<const CursorTrack> circlingTrack() {
    auto track = std::make_shared<CursorTrack>();
    for (int i = 0; i <= 600; ++i) {
        const double t = i / 60.0;
        track->samples.append({t, 0.5 + 0.3 * std::cos(t), 0.5 + 0.3 * std::sin(t)});
    }
    for (int s = 1; s < 10; ++s)
        track->clicks.append({double(s), 0.5 + 0.3 * std::cos(s), 0.5 + 0.3 * std::sin(s)});
    return track;
}

ZoomSegment zoom(double start, double end, bool follow, bool loupe = false) {
    ZoomSegment z;
    z.start = start;
    z.end = end;
    z.scale = 2;
    z.follow = follow;
    z.focusX = 0.4;
    z.focusY = 0.4;
    if (loupe)
        z.loupe = true;
    return z;
}

EffectSpan effect(EffectSpan::Kind kind, QRectF area) {
    EffectSpan e;
    e.kind = kind;
    e.start = 0;
    e.end = 10;
    e.x = area.x();
    e.y = area.y();
    e.width = area.width();
    e.height = area.height();
    e.strength = 0.6;
    return e;
}

struct Case {
    const char* name;
    std::function<void(StudioSettings&)> change;
    double time;
    bool camera = false;
};

const QList<Case>& cases() {
    static const QList<Case> all = {
        {"plain", [](StudioSettings&) {}, 4.2},
        {"zoom + cursor", [](StudioSettings& s) { s.setSegments({zoom(2, 8, false)}); }, 4.2},
        {"zoom, pan blur", [](StudioSettings& s) { s.setSegments({zoom(2, 8, true)}); }, 4.2},
        {"zoom-in blur", [](StudioSettings& s) { s.setSegments({zoom(4, 8, false)}); }, 4.35},
        {"loupe", [](StudioSettings& s) { s.setSegments({zoom(2, 8, true, true)}); }, 4.2},
        {"3 area effects",
         [](StudioSettings& s) {
             s.setEffects({effect(EffectSpan::Kind::blur, {0.1, 0.1, 0.3, 0.3}),
                           effect(EffectSpan::Kind::pixelate, {0.5, 0.1, 0.3, 0.3}),
                           effect(EffectSpan::Kind::highlight, {0.3, 0.5, 0.4, 0.3})});
         },
         4.2},
        {"camera bubble", [](StudioSettings&) {}, 4.2, true},
        {"caption",
         [](StudioSettings& s) {
             s.setCaptions({{QUuid::createUuid(), 0, 10,
                             QStringLiteral("A caption that says what happens on the screen")}});
         },
         4.2},
    };
    return all;
}

// The ffmpeg graph over the frame in `raw` (raw BGRA, looped) or over `movie` (the same
// frame as an intra-only movie, to seek in), with one thread.
struct Graph {
    QString raw;
    QString movie;
    QSize size;
    QRectF video;
    QRect area;

    QString filters() const {
        const QString canvas = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        return QStringLiteral("gradients=s=%1:c0=0x4158d0:c1=0xc850c0:n=2:r=30,format=rgba[bg];"
                              "[0:v]format=rgba,scale=%2:%3[v];"
                              "[bg][v]overlay=%4:%5:shortest=1,crop=%6:%7:%8:%9,scale=%1,"
                              "split[a][b];[b]crop=%10:%11:%12:%13,gblur=sigma=46[g];"
                              "[a][g]overlay=%12:%13")
            .arg(canvas)
            .arg(video.width())
            .arg(video.height())
            .arg(video.x())
            .arg(video.y())
            .arg(size.width() / 2)
            .arg(size.height() / 2)
            .arg(size.width() / 4)
            .arg(size.height() / 4)
            .arg(area.width())
            .arg(area.height())
            .arg(area.x())
            .arg(area.y());
    }
    static QStringList oneThread() {
        return {"-hide_banner",
                "-loglevel",
                "error",
                "-nostdin",
                "-threads",
                "1",
                "-filter_threads",
                "1",
                "-filter_complex_threads",
                "1"};
    }
    static double timed(const QStringList& arguments) {
        return seconds([&] {
            QProcess p;
            p.start("ffmpeg", arguments);
            p.waitForFinished(-1);
        });
    }
    // Seconds for `frames` frames of the looped raw frame through the graph (best of two).
    double frames(int count) const {
        QStringList args = oneThread();
        args << "-stream_loop"
             << "-1"
             << "-f"
             << "rawvideo"
             << "-pix_fmt"
             << "bgra"
             << "-s" << QStringLiteral("%1x%2").arg(size.width()).arg(size.height()) << "-framerate"
             << "30"
             << "-i" << raw << "-filter_complex" << filters() << "-frames:v"
             << QString::number(count) << "-f"
             << "null"
             << "-";
        return std::min(timed(args), timed(args));
    }
    // The movie of the frame, five seconds at 10 frames a second, every frame a key frame.
    void makeMovie() const {
        timed({"-hide_banner",
               "-loglevel",
               "error",
               "-nostdin",
               "-y",
               "-stream_loop",
               "-1",
               "-f",
               "rawvideo",
               "-pix_fmt",
               "bgra",
               "-s",
               QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
               "-framerate",
               "10",
               "-i",
               raw,
               "-t",
               "5",
               "-c:v",
               "mjpeg",
               "-q:v",
               "2",
               movie});
    }
    // Seconds for ffmpeg to seek to `time` in the movie and make that frame through the graph
    // (best of two).
    double seek(double time) const {
        QStringList args = oneThread();
        args << "-ss" << QString::number(time) << "-i" << movie << "-filter_complex" << filters()
             << "-frames:v"
             << "1"
             << "-f"
             << "null"
             << "-";
        return std::min(timed(args), timed(args));
    }
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype dumpAt = args.indexOf("--dump");
    const QString dump = dumpAt >= 0 && dumpAt + 1 < args.size() ? args[dumpAt + 1] : QString();
    if (!dump.isEmpty())
        QDir().mkpath(dump);
    QTemporaryDir scratch;
    const auto track = circlingTrack();

    double zoomCursor1080 = 0, worst1080 = 0, graph1080 = 0, lookRatio = 0;
    double blur1080[2] = {0, 0}; // motion blur of a zoom and of a pan
    for (const int height : {1080, 2160}) {
        const QSize size(height * 16 / 9, height);
        const QImage source = pattern(size);
        const QImage cameraFrame = pattern({1280, 720});
        const int frames = height == 1080 ? 20 : 6;
        auto cache = std::make_shared<StudioRendererCache>();
        std::printf("%dp, ms per frame on one thread:\n", height);
        double worst = 0, zoomCursor = 0;
        QRectF video;
        for (const Case& c : cases()) {
            StudioSettings s;
            s.setResolution(height);
            c.change(s);
            const StudioRenderer r(s, size, 10, 30, track, c.camera, std::nullopt, cache.get(),
                                   testPictures());
            video = r.videoRect();
            r.render(source, c.camera ? cameraFrame : QImage(), {}, c.time); // warm up
            // The median frame: a busy machine slows some frames a lot, never speeds any.
            QImage last;
            std::vector<double> times;
            for (int i = 0; i < frames; ++i)
                times.push_back(seconds([&] {
                    last =
                        r.render(source, c.camera ? cameraFrame : QImage(), {}, c.time + i * 0.001);
                }));
            std::nth_element(times.begin(), times.begin() + frames / 2, times.end());
            const double each = times[size_t(frames / 2)];
            std::printf("  %-16s %6.1f\n", c.name, each * 1e3);
            worst = std::max(worst, each);
            if (height == 1080 && QLatin1String(c.name) == QLatin1String("zoom-in blur"))
                blur1080[0] = each;
            if (height == 1080 && QLatin1String(c.name) == QLatin1String("zoom, pan blur"))
                blur1080[1] = each;
            if (QLatin1String(c.name) == QLatin1String("zoom + cursor"))
                zoomCursor = each;
            if (!dump.isEmpty() && height == 1080)
                last.save(QStringLiteral("%1/%2.png")
                              .arg(dump, QString::fromLatin1(c.name).replace(' ', '-')));
        }

        // The same frame for ffmpeg, as raw BGRA (QImage's byte order on little-endian).
        const QString raw = scratch.filePath(QStringLiteral("frame-%1.raw").arg(height));
        QFile file(raw);
        if (file.open(QIODevice::WriteOnly))
            file.write(reinterpret_cast<const char*>(source.constBits()), source.sizeInBytes());
        file.close();
        const Graph graph{raw, scratch.filePath(QStringLiteral("movie-%1.mkv").arg(height)), size,
                          video,
                          QRect(size.width() * 3 / 10, size.height() * 35 / 100,
                                size.width() * 4 / 10, size.height() * 3 / 10)};
        // Two lengths, so that ffmpeg's start-up drops out of its time per frame.
        const double few = graph.frames(2), many = graph.frames(2 + frames);
        const double theirs = std::max(1e-6, (many - few) / frames);
        std::printf("  ffmpeg graph     %6.1f\n", theirs * 1e3);
        if (height == 1080) {
            zoomCursor1080 = zoomCursor;
            worst1080 = worst;
            graph1080 = theirs;
            // A look change: a new renderer over the caches of the last one, and its first
            // frame, against ffmpeg seeking to that frame through the graph.
            StudioSettings s;
            s.setSegments({zoom(2, 8, false)});
            s.setCursorSize(2.2);
            const double ours = seconds([&] {
                const StudioRenderer r(s, size, 10, 30, track, false, std::nullopt, cache.get(),
                                       testPictures());
                r.render(source, {}, {}, 4.2);
            });
            graph.makeMovie();
            const double seek = graph.seek(4.2);
            lookRatio = ours / seek;
            std::printf("  look change: set-up + first frame %.1f ms, ffmpeg -ss %.1f ms\n",
                        ours * 1e3, seek * 1e3);
        }
    }
    std::printf("1080p: zoom + cursor %.1f ms (goal <= 16, graph %.1f ms), slowest feature "
                "%.1f ms (goal <= 33); look change ratio to ffmpeg %.2f (goal <= 0.25)\n",
                zoomCursor1080 * 1e3, graph1080 * 1e3, worst1080 * 1e3, lookRatio);
    std::printf("1080p motion blur on one thread: zoom %.1f ms, pan %.1f ms (goal <= 33 each; "
                "ratio to the ffmpeg graph %.2f / %.2f)\n",
                blur1080[0] * 1e3, blur1080[1] * 1e3, blur1080[0] / graph1080,
                blur1080[1] / graph1080);
    return 0;
}
