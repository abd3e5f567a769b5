// The selection overlay on a 3840×2160 Xvfb screen under a window manager: the time from
// the hot key (a new run with XShm stills and the window list) until the overlay has
// painted and the X server has drawn it, and the time of one repaint on a pointer move
// during a drag, against repainting the whole screen for every move. Goals: under 50 ms
// and under 8 ms. Median of several runs; the last line is the ratio.
#include "capture/selection/SelectionOverlayController.h"
#include "capture/selection/SelectionView.h"
#include "core/Defaults.h"
#include "core/Prefs.h"
#include "shell/DisplayServices.h"
#include "support/E2ESession.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QThread>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <xcb/xcb.h>

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

void settle(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

double stillsMs = 0; // of the last openOverlay

// One run until its overlay has painted; the controller is left running.
double openOverlay(std::unique_ptr<SelectionOverlayController>& controller,
                   DisplayServices& display, const Defaults& defaults) {
    QElapsedTimer clock;
    clock.start();
    SelectionOverlayController::Configuration config;
    config.frozen = true;
    config.settings = &defaults;
    controller = std::make_unique<SelectionOverlayController>(config, display.overlaySources());
    bool shown = false;
    QObject::connect(controller.get(), &SelectionOverlayController::overlayShown,
                     [&shown] { shown = true; });
    controller->loadSnapshots().then(controller.get(), [&] {
        stillsMs = double(clock.nsecsElapsed()) / 1e6;
        controller->run();
    });
    while (!shown && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    // The server answers only after it has drawn every request before this one, the
    // painted frame included: then the overlay is really on screen.
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        xcb_connection_t* c = x11->connection();
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

// Moves of a drag over the view, each painted before the next.
double dragRepaint(SelectionView* view, bool everything) {
    std::vector<double> times;
    const QPointF start(600, 400);
    QMouseEvent press(QEvent::MouseButtonPress, start, view->mapToGlobal(start), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &press);
    settle(50);
    for (int i = 1; i <= 60; ++i) {
        const QPointF p = start + QPointF(30 * i, 16 * i);
        QElapsedTimer clock;
        clock.start();
        QMouseEvent move(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(view, &move);
        if (everything)
            view->update();
        // Paints the pending region and hands it to the X server.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

} // namespace

int main(int argc, char** argv) {
    E2ESession session{E2EOptions{true, {3840, 2160}, true, false, false}};
    if (!session.ok()) {
        fprintf(stderr, "display: %s\n", qPrintable(session.error()));
        return 1;
    }
    qputenv("DISPLAY", session.display().toLatin1());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("HOME", session.home().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", session.configHome().toLocal8Bit());
    QApplication app(argc, argv);
    const std::unique_ptr<Defaults> defaults = Defaults::inMemory();
    Prefs::registerDefaults(*defaults);
    // Lives until the process ends: kept overlay windows still watch their exposes then.
    auto* display = new DisplayServices;
    // A desktop with something on it, and a few windows for the window list.
    session.run("hsetroot", {"-add", "#3060a0", "-add", "#a03060", "-gradient", "45"});
    std::vector<std::unique_ptr<ChildProcess>> windows;
    for (int i = 0; i < 4; ++i) {
        windows.push_back(std::make_unique<ChildProcess>());
        windows.back()->start(
            "xmessage", {"-geometry", QString("600x400+%1+%2").arg(200 * i).arg(150 * i), "window"},
            session.environment());
    }
    settle(1500);

    std::vector<double> opens, stills;
    std::unique_ptr<SelectionOverlayController> controller;
    for (int i = 0; i < 12; ++i) {
        opens.push_back(openOverlay(controller, *display, *defaults));
        stills.push_back(stillsMs);
        controller->finish(SelectionResult::cancelled());
        controller.reset();
        settle(150);
    }
    openOverlay(controller, *display, *defaults);
    settle(200);
    SelectionView* view = controller->views().value(0);
    if (!view) {
        fprintf(stderr, "no overlay\n");
        return 1;
    }
    const double partial = dragRepaint(view, false);
    controller->finish(SelectionResult::cancelled());
    controller.reset();
    settle(150);
    openOverlay(controller, *display, *defaults);
    settle(200);
    const double full = dragRepaint(controller->views().value(0), true);
    controller->finish(SelectionResult::cancelled());
    controller.reset();

    const double open = median(opens);
    printf("3840x2160: hot key to overlay painted %.2f ms (goal 50 ms), of which stills %.2f ms\n",
           open, median(stills));
    printf(
        "3840x2160: one repaint on a drag move %.2f ms (goal 8 ms), whole-screen repaint %.2f ms\n",
        partial, full);
    printf("repaint speed-up over whole-screen repaints %.1fx; open %.2fx of its goal, repaint "
           "%.2fx of its goal\n",
           full / partial, open / 50.0, partial / 8.0);
    return 0;
}
