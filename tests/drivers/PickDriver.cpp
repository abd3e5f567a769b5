// Runs the annotation editor's "Pick from Screen" on the display for end-to-end tests. Opens
// an editor on a plain page at (40, 40); once the editor is the active window it prints
// "window <X window id>" and starts picking, and prints "picking" when the sampler shows.
// When the editor is active again after that pick, it starts a second one ("picking"
// again); after the second it prints "done" and keeps running until stopped.
#include "UserServices.h"
#include "annotate/window/AnnotateToolbar.h"
#include "annotate/window/AnnotateToolbarStylePopover.h"
#include "annotate/window/AnnotateWindow.h"
#include "annotate/window/AnnotateWindowController.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

namespace {
void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

bool samplerShows() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == "screenColorSampler" && window->isVisible())
            return true;
    return false;
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    UserServices user;
    Services& services = user.services;
    QImage page(640, 420, QImage::Format_RGB32);
    page.fill(QColor(236, 238, 242));
    AnnotateWindowController* c =
        AnnotateWindowController::open(services.editor(), ScreenImage{page, 1});
    AnnotateWindow& window = c->window();
    window.setGeometry(40, 40, 760, 560);

    // The steps follow what the window system reports; the timer only looks.
    enum class Step { opening, picking, sampling, done } step = Step::opening;
    int picks = 0;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &app, [&] {
        switch (step) {
        case Step::opening:
        case Step::picking:
            if (!window.isActiveWindow() || samplerShows())
                return;
            if (step == Step::opening)
                say(QStringLiteral("window %1").arg(window.winId()));
            if (picks == 2) {
                say("done");
                step = Step::done;
                return;
            }
            ++picks;
            window.toolbar().stylePopover()->pickFromScreen();
            step = Step::sampling;
            return;
        case Step::sampling:
            if (samplerShows()) {
                say(QStringLiteral("picking %1").arg(picks));
                step = Step::picking;
            }
            return;
        case Step::done:
            return;
        }
    });
    look.start(20);
    return app.exec();
}
