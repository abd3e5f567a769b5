// Runs a real annotation editor on the display for end-to-end tests.
//   marks <export.png>   captures the area (100, 80, 900, 560) of the screen, opens the editor
//                        on it with an arrow, a counter, a blur and a background, and writes
//                        the exported image to <export.png>; prints "window <X window id>",
//                        "page <x> <y> <width> <height>" (where the canvas shows the page,
//                        in the window) and "ready", then keeps running until stopped
#include "UserServices.h"
#include "annotate/canvas/AnnotateCanvasView.h"
#include "annotate/document/AnnotateDocument.h"
#include "annotate/window/AnnotateWindow.h"
#include "annotate/window/AnnotateWindowController.h"
#include "capture/core/CaptureService.h"
#include "core/ScreenGeometry.h"
#include "shell/DisplayServices.h"
#include "shell/Services.h"

#include <QApplication>
#include <QFuture>
#include <QScreen>
#include <QTimer>
#include <cstdio>

namespace {
void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

Annotation mark(AnnotationTool tool, QPointF start, QPointF end) {
    Annotation a;
    a.tool = tool;
    a.start = start;
    a.end = end;
    a.color = QColor(255, 59, 48);
    a.lineWidth = 4;
    return a;
}

void openEditor(Services& services, const ScreenImage& capture, const QString& exportPath) {
    AnnotateWindowController* c = AnnotateWindowController::open(services.editor(), capture);
    AnnotateDocument& doc = c->doc();
    doc.add(mark(AnnotationTool::arrow, {80, 70}, {380, 260}));
    Annotation counter = mark(AnnotationTool::counter, {460, 120}, {460, 120});
    counter.number = 1;
    doc.add(counter);
    doc.add(mark(AnnotationTool::blur, {520, 280}, {760, 460}));
    doc.select(std::nullopt);
    doc.setBackground(BackgroundStyle{});

    AnnotateWindow& window = c->window();
    window.setGeometry(60, 60, 1240, 780);
    QTimer::singleShot(800, qApp, [c, exportPath] {
        if (!c->doc().flattened().image.save(exportPath, "PNG")) {
            say("error: cannot write the export");
            qApp->exit(1);
            return;
        }
        AnnotateCanvasView& canvas = c->canvas();
        const QRect page = canvas.mapping().fitRect().toAlignedRect().translated(
            canvas.mapTo(&c->window(), QPoint(0, 0)));
        say(QStringLiteral("window %1").arg(c->window().winId()));
        say(QStringLiteral("page %1 %2 %3 %4")
                .arg(page.x())
                .arg(page.y())
                .arg(page.width())
                .arg(page.height()));
        say(QStringLiteral("scale %1").arg(canvas.mapping().viewScale()));
        say("ready");
    });
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    if (argc < 3 || QString(argv[1]) != "marks")
        return 2;
    const QString exportPath = QString::fromLocal8Bit(argv[2]);
    UserServices user;
    Services& services = user.services;
    const DisplayID display = ScreenGeometry::displayID(QGuiApplication::primaryScreen());
    services.display()
        .capture()
        .captureDisplay(display, QRectF(100, 80, 900, 560), false)
        .then(qApp, [&services, exportPath](
                        const ScreenImage& capture) { openEditor(services, capture, exportPath); })
        .onFailed(qApp, [] {
            say("error: the capture failed");
            qApp->exit(1);
        });
    return app.exec();
}
