// One pass of the scrolling capture's loop (a grab of the area and the stitcher's add) at
// 1440×900 and 2880×1800 on a private Xvfb, against `ffmpeg -f x11grab` grabbing the same
// area once, in the same run. Goals on 2 cores: at most 0.5× ffmpeg's time, and at most half
// of the 0.11 s period. Median of several passes; the last line is the ratio.
#include "BenchProcesses.h"
#include "capture/core/CaptureService.h"
#include "platform/capture/ScreenSource.h"
#include "shell/DisplayServices.h"
#include "util/ScrollStitcher.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
    QProcess xvfb;
    const QString display = BenchProcesses::startXvfb(xvfb, QSize(2880, 1800));
    if (display.isEmpty()) {
        fprintf(stderr, "Xvfb could not be started\n");
        return 1;
    }
    qputenv("DISPLAY", display.toLatin1());
    qputenv("QT_QPA_PLATFORM", "offscreen"); // the grabs go through the back end's own connection
    QGuiApplication app(argc, argv);
    BenchProcesses::run("hsetroot", {"-add", "#ff0000", "-add", "#0000ff", "-gradient", "30"});
    DisplayServices screen;
    CaptureService& capture = screen.capture();
    const DisplayID id = capture.displays().front().id;
    QTemporaryDir dir;
    const int runs = 15;
    double ourTotal = 0, ffmpegTotal = 0, worstPass = 0;

    for (const QSize size : {QSize(1440, 900), QSize(2880, 1800)}) {
        const QString geometry = QString("%1x%2").arg(size.width()).arg(size.height());
        const QRectF area(QPointF(0, 0), QSizeF(size));
        auto first = capture.captureDisplay(id, area, false);
        first.waitForFinished();
        auto stitcher = ScrollStitcher::create(first.result().image, false, 40, 40000);
        if (!stitcher) {
            fprintf(stderr, "no stitcher\n");
            return 1;
        }
        const double ours = BenchProcesses::medianMs(runs, [&] {
            auto frame = capture.captureDisplay(id, area, false);
            frame.waitForFinished();
            stitcher->add(frame.result().image); // an unmoved page: every row hashed
            return true;
        });
        const double ffmpeg = BenchProcesses::medianMs(runs, [&] {
            return BenchProcesses::run("ffmpeg",
                                       {"-loglevel", "error", "-y", "-f", "x11grab", "-video_size",
                                        geometry, "-i", display, "-frames:v", "1", "-f", "rawvideo",
                                        dir.path() + "/ffmpeg.raw"});
        });
        printf("%s: grab + add %.2f ms (%.0f%% of the 110 ms period), ffmpeg x11grab %.2f ms\n",
               qPrintable(geometry), ours, ours / 110 * 100, ffmpeg);
        ourTotal += ours;
        ffmpegTotal += ffmpeg;
        worstPass = std::max(worstPass, ours / 110);
    }
    xvfb.terminate();
    xvfb.waitForFinished(3000);
    printf("ratio loop pass / ffmpeg x11grab: %.2f (goal <= 0.5), worst share of the period "
           "%.2f (goal <= 0.5)\n",
           ourTotal / ffmpegTotal, worstPass);
    return 0;
}
