// Runs the window sizer on a real display, for end-to-end tests. Frames are global points.
//   window <w> <h> [--max <w> <h>]
//          a window of another process for the window manager to frame (with a largest
//          size when --max is given); prints "shown <id>" once it is on screen, then runs
//          until killed.
//   resize <id> <x> <y> <w> <h> <preset w> <preset h>
//          resizes window <id>, picked when its frame was (x, y, w, h); prints
//          "resized <x> <y> <w> <h>" (its new frame) or "none".
//   list <id>
//          prints "frame <x> <y> <w> <h>" of window <id> as the window list gives it, or
//          "missing".
#include "capture/core/WindowInfo.h"
#include "recording/session/WindowSizer.h"
#include "shell/DisplayServices.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == "window") {
        QWidget window;
        window.setWindowTitle(QStringLiteral("Sized window"));
        window.resize(args.value(1).toInt(), args.value(2).toInt());
        if (const qsizetype max = args.indexOf("--max"); max > 0)
            window.setMaximumSize(args.value(max + 1).toInt(), args.value(max + 2).toInt());
        window.setStyleSheet(QStringLiteral("background: #40a060;"));
        window.show();
        QTimer::singleShot(300, [&] { say(QStringLiteral("shown %1").arg(window.winId())); });
        return app.exec();
    }
    if (args.value(0) == "resize") {
        const quint32 id = args.value(1).toUInt();
        const QRectF picked(args.value(2).toDouble(), args.value(3).toDouble(),
                            args.value(4).toDouble(), args.value(5).toDouble());
        const QSizeF preset(args.value(6).toDouble(), args.value(7).toDouble());
        WindowSizer sizer(WindowSizer::systemWindows());
        auto future =
            sizer.resize(id, picked, preset, QGuiApplication::primaryScreen()->availableGeometry());
        while (!future.isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const std::optional<QRectF> frame = future.result();
        if (!frame) {
            say(QStringLiteral("none"));
            return 0;
        }
        say(QStringLiteral("resized %1 %2 %3 %4")
                .arg(frame->x())
                .arg(frame->y())
                .arg(frame->width())
                .arg(frame->height()));
        // Let the message panel log itself before the process ends.
        QEventLoop wait;
        QTimer::singleShot(200, &wait, &QEventLoop::quit);
        wait.exec();
        return 0;
    }
    if (args.value(0) == "list") {
        DisplayServices display;
        for (const WindowInfo& info : display.capture().onScreenWindows())
            if (info.id == args.value(1).toUInt()) {
                say(QStringLiteral("frame %1 %2 %3 %4")
                        .arg(info.frame.x())
                        .arg(info.frame.y())
                        .arg(info.frame.width())
                        .arg(info.frame.height()));
                return 0;
            }
        say(QStringLiteral("missing"));
        return 0;
    }
    say(QStringLiteral("unknown mode"));
    return 1;
}
