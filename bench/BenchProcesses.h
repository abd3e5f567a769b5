// Helpers of the benches that time programs on a display of their own: a private Xvfb,
// a median of several timed runs, and a program run to its end.
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QSize>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <vector>

namespace BenchProcesses {

// Starts Xvfb with one screen of `size` (24-bit) and returns its display name (":N"), or
// an empty string when it did not start.
inline QString startXvfb(QProcess& xvfb, QSize size) {
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    xvfb.start("Xvfb", {"-displayfd", QString::number(fds[1]), "-screen", "0",
                        QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
                        "-nolisten", "tcp"});
    ::close(fds[1]);
    QByteArray number;
    char c;
    while (xvfb.waitForStarted(5000) && ::read(fds[0], &c, 1) == 1 && c != '\n')
        number.append(c);
    ::close(fds[0]);
    return number.isEmpty() ? QString() : ":" + QString::fromLatin1(number);
}

// The median time of `runs` calls of `once` in milliseconds; -1 when one of them fails.
inline double medianMs(int runs, const std::function<bool()>& once) {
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

// Runs `program` to its end; true when it exits with status 0 within 30 seconds.
inline bool run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(30000) && p.exitCode() == 0;
}

// Runs the ffmpeg command line quietly with `args`, without a time limit; its errors go to
// standard error. True when it succeeds.
inline bool ffmpeg(const QStringList& args) {
    QProcess process;
    process.start("ffmpeg", QStringList{"-hide_banner", "-v", "error", "-y"} + args);
    process.waitForFinished(-1);
    if (process.exitCode() != 0)
        std::fprintf(stderr, "%s\n", process.readAllStandardError().constData());
    return process.exitCode() == 0;
}

} // namespace BenchProcesses
