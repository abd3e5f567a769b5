// Screen capture speed: an in-process capture against `import -window root` and
// `ffmpeg -f x11grab -frames:v 1` on the same private Xvfb, for 1920×1080 and 3840×2160.
// Every contender writes raw pixels (no encoding), so the figures compare reading the
// screen. Median of several runs; the last line is the ratio.
#include "capture/CaptureService.h"
#include "platform/capture/ScreenSource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace {

QString startXvfb(QProcess& xvfb) {
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    xvfb.start("Xvfb", {"-displayfd", QString::number(fds[1]), "-screen", "0", "3840x2160x24",
                        "-nolisten", "tcp"});
    ::close(fds[1]);
    QByteArray number;
    char c;
    while (xvfb.waitForStarted(5000) && ::read(fds[0], &c, 1) == 1 && c != '\n')
        number.append(c);
    ::close(fds[0]);
    return number.isEmpty() ? QString() : ":" + QString::fromLatin1(number);
}

double medianMs(int runs, const std::function<bool()>& once) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!once())
            return -1;
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

bool run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(30000) && p.exitCode() == 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QProcess xvfb;
    const QString display = startXvfb(xvfb);
    if (display.isEmpty()) {
        fprintf(stderr, "Xvfb could not be started\n");
        return 1;
    }
    qputenv("DISPLAY", display.toLatin1());
    // A picture with content, so nothing is trivially compressible on the way.
    run("hsetroot", {"-add", "#ff0000", "-add", "#0000ff", "-gradient", "30"});
    const quint32 id = ScreenSource::shared()->displays().front().id;
    QTemporaryDir dir;
    const int runs = 15;
    double ourTotal = 0, importTotal = 0, ffmpegTotal = 0;

    for (const QSize size : {QSize(1920, 1080), QSize(3840, 2160)}) {
        const QString geometry = QString("%1x%2").arg(size.width()).arg(size.height());
        const double ours = medianMs(runs, [&] {
            auto future =
                CaptureService::captureDisplay(id, QRectF(QPointF(0, 0), QSizeF(size)), false);
            future.waitForFinished();
            return future.result().image.size() == size;
        });
        const double import = medianMs(runs, [&] {
            return run("import", {"-silent", "-window", "root", "-crop", geometry + "+0+0",
                                  "rgb:" + dir.path() + "/import.rgb"});
        });
        const double ffmpeg = medianMs(runs, [&] {
            return run("ffmpeg",
                       {"-loglevel", "error", "-y", "-f", "x11grab", "-video_size", geometry, "-i",
                        display, "-frames:v", "1", "-f", "rawvideo", dir.path() + "/ffmpeg.raw"});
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
