// A second launch without arguments: the time from starting `vistrel` until it has handed
// the reopen request to the running instance and exited. Goal: under 500 ms; a launch that
// waits on a timeout shows as a second or more. Median of several runs on the last line.
#include "support/E2ESession.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    E2ESession session;
    if (!session.ok() || !session.launch()) {
        std::printf("could not start the application: %s\n", qPrintable(session.error()));
        return 1;
    }
    std::vector<double> times;
    for (int i = 0; i < 9; ++i) {
        QThread::msleep(200);
        const auto second = session.runVistrel({});
        if (!second.finished || second.exitCode != 0) {
            std::printf("second launch failed: %s\n", qPrintable(second.err));
            return 1;
        }
        times.push_back(double(second.elapsedMs));
    }
    std::sort(times.begin(), times.end());
    std::printf("second launch: fastest %.0f ms, median %.0f ms, slowest %.0f ms\n", times.front(),
                times[times.size() / 2], times.back());
    std::printf("median / goal (500 ms): %.2f\n", times[times.size() / 2] / 500.0);
    return 0;
}
