// Start-up and shut-down of the application, each against a yardstick run in the same
// session on the same machine:
//  - a second `vistrel` that hands a reopen to the running instance, against a minimal C
//    client that sends the same bytes (InstanceClient). Goal: median at most 25 ms and
//    at most 5x the client;
//  - launch until the tray item is up ("launched"), against xclock's start until its window
//    is mapped. Goal: at most 200 ms;
//  - quitting (SIGTERM, as the tray's Quit and the end of a session do) until the process
//    has ended. Goal: at most 300 ms.
// Medians of several runs; the ratios on the last lines.
#include "support/E2ESession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <xcb/xcb.h>

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Milliseconds from starting xclock until a viewable top-level window of it exists.
double xclockStart(const E2ESession& session) {
    xcb_connection_t* connection =
        xcb_connect(session.display().toLocal8Bit().constData(), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    auto viewableChildren = [&] {
        int count = 0;
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
        if (!tree)
            return 0;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(
                connection, xcb_get_window_attributes(connection, children[i]), nullptr);
            if (a && a->map_state == XCB_MAP_STATE_VIEWABLE)
                ++count;
            std::free(a);
        }
        std::free(tree);
        return count;
    };
    const int before = viewableChildren();
    QProcess clock;
    clock.setProcessEnvironment(session.environment());
    QElapsedTimer timer;
    timer.start();
    clock.start("xclock", {});
    double elapsed = -1;
    while (timer.elapsed() < 10000) {
        if (viewableChildren() > before) {
            elapsed = double(timer.nsecsElapsed()) / 1e6;
            break;
        }
        QThread::usleep(500);
    }
    clock.kill();
    clock.waitForFinished();
    xcb_disconnect(connection);
    return elapsed;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    E2ESession session;
    if (!session.ok()) {
        std::printf("no display: %s\n", qPrintable(session.error()));
        return 1;
    }
    std::vector<double> launches, clocks, quits;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!session.launch()) {
            std::printf("could not start the application: %s\n", qPrintable(session.appOutput()));
            return 1;
        }
        launches.push_back(double(timer.nsecsElapsed()) / 1e6);
        clocks.push_back(xclockStart(session));
        QThread::msleep(300);
        timer.restart();
        if (!session.terminateApp(10000)) {
            std::printf("the application did not end on SIGTERM\n");
            return 1;
        }
        quits.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    if (!session.launch()) {
        std::printf("could not start the application: %s\n", qPrintable(session.appOutput()));
        return 1;
    }
    const QString socket =
        session.environment().value("XDG_RUNTIME_DIR") + "/Vistrel/instance.socket";
    std::vector<double> seconds, clients;
    for (int i = 0; i < 15; ++i) {
        QThread::msleep(100);
        const auto second = session.runVistrel({});
        const auto client = session.run(VISTREL_INSTANCE_CLIENT, {socket});
        if (!second.finished || second.exitCode != 0 || !client.finished || client.exitCode != 0) {
            std::printf("second launch failed: %s %s\n", qPrintable(second.err),
                        qPrintable(client.err));
            return 1;
        }
        seconds.push_back(double(second.elapsedMs));
        clients.push_back(double(client.elapsedMs));
    }
    session.quitApp();

    std::printf("launch to the tray: median %.0f ms; xclock to its window: median %.0f ms\n",
                median(launches), median(clocks));
    std::printf("quit on SIGTERM: median %.0f ms\n", median(quits));
    std::printf("second launch: median %.1f ms; minimal client: median %.1f ms\n", median(seconds),
                median(clients));
    std::printf("ratio launch / 200 ms goal: %.2f\n", median(launches) / 200.0);
    std::printf("ratio quit / 300 ms goal: %.2f\n", median(quits) / 300.0);
    std::printf("ratio second launch / 25 ms goal: %.2f, / client: %.2f (goal <= 5)\n",
                median(seconds) / 25.0, median(seconds) / std::max(1.0, median(clients)));
    return 0;
}
