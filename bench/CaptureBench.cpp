// Screen capture speed: an in-process capture against `import -window root` and
// `ffmpeg -f x11grab -frames:v 1` on the same private Xvfb, for 1920×1080 and 3840×2160.
// Every contender writes raw pixels (no encoding), so the figures compare reading the
// screen. Median of several runs; the last line is the ratio.
#include "BenchProcesses.h"
#include "capture/core/CaptureService.h"
#include "platform/capture/ScreenSource.h"
#include "shell/DisplayServices.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QProcess xvfb;
    const QString display = BenchProcesses::startXvfb(xvfb, QSize(3840, 2160));
    if (display.isEmpty()) {
        fprintf(stderr, "Xvfb could not be started\n");
        return 1;
    }
    qputenv("DISPLAY", display.toLatin1());
    // A picture with content, so nothing is trivially compressible on the way.
    BenchProcesses::run("hsetroot", {"-add", "#ff0000", "-add", "#0000ff", "-gradient", "30"});
    DisplayServices screen;
    CaptureService& capture = screen.capture();
    const DisplayID id = capture.displays().front().id;
    QTemporaryDir dir;
    const int runs = 15;
    double ourTotal = 0, importTotal = 0, ffmpegTotal = 0;

    for (const QSize size : {QSize(1920, 1080), QSize(3840, 2160)}) {
        const QString geometry = QString("%1x%2").arg(size.width()).arg(size.height());
        const double ours = BenchProcesses::medianMs(runs, [&] {
            auto future = capture.captureDisplay(id, QRectF(QPointF(0, 0), QSizeF(size)), false);
            future.waitForFinished();
            return future.result().image.size() == size;
        });
        const double import = BenchProcesses::medianMs(runs, [&] {
            return BenchProcesses::run("import",
                                       {"-silent", "-window", "root", "-crop", geometry + "+0+0",
                                        "rgb:" + dir.path() + "/import.rgb"});
        });
        const double ffmpeg = BenchProcesses::medianMs(runs, [&] {
            return BenchProcesses::run("ffmpeg",
                                       {"-loglevel", "error", "-y", "-f", "x11grab", "-video_size",
                                        geometry, "-i", display, "-frames:v", "1", "-f", "rawvideo",
                                        dir.path() + "/ffmpeg.raw"});
        });
        printf("%s: in-process %.2f ms, import %.2f ms, ffmpeg x11grab %.2f ms\n",
               qPrintable(geometry), ours, import, ffmpeg);
        ourTotal += ours;
        importTotal += import;
        ffmpegTotal += ffmpeg;
    }
    xvfb.terminate();
    xvfb.waitForFinished(3000);
    printf("speed-up over import %.1fx, over ffmpeg x11grab %.1fx (sum of medians)\n",
           importTotal / ourTotal, ffmpegTotal / ourTotal);
    return 0;
}
