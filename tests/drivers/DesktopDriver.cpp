// Windows for the end-to-end tests of the desktop tools.
//   desktop   a full-screen desktop window (_NET_WM_WINDOW_TYPE_DESKTOP) in #202020 with
//             three red 48×48 "icons" at (40, 40), (40, 120) and (40, 200)
//   window    an ordinary green 300×200 window at (500, 300)
// Prints "window <X window id>" and "ready" once it is on screen, then runs until stopped.
#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <cstdio>
#include <cstring>
#include <xcb/xcb.h>

namespace {
void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : XCB_ATOM_NONE;
    free(reply);
    return a;
}

class Desktop : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor("#202020"));
        for (int y : {40, 120, 200})
            p.fillRect(QRect(40, y, 48, 48), QColor(255, 0, 0));
    }
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? QString(argv[1]) : QString();
    QWidget* window = nullptr;
    if (mode == "desktop") {
        window = new Desktop;
        window->setWindowFlag(Qt::FramelessWindowHint);
        window->setGeometry(QGuiApplication::primaryScreen()->geometry());
        window->show();
        // Qt writes its own window type when it shows a window; the window manager reads
        // the type when the window maps, so it is mapped again with the desktop type.
        auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* c = x11->connection();
        const auto id = xcb_window_t(window->winId());
        const xcb_atom_t type = atom(c, "_NET_WM_WINDOW_TYPE_DESKTOP");
        xcb_unmap_window(c, id);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_WM_WINDOW_TYPE"),
                            XCB_ATOM_ATOM, 32, 1, &type);
        xcb_map_window(c, id);
        xcb_flush(c);
    } else if (mode == "window") {
        window = new QWidget;
        window->setAutoFillBackground(true);
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, QColor(0, 200, 0));
        window->setPalette(palette);
        window->setGeometry(500, 300, 300, 200);
    } else {
        say("usage: DesktopDriver desktop|window");
        return 2;
    }
    if (!window->isVisible())
        window->show();
    say(QStringLiteral("window %1").arg(window->winId()));
    QTimer::singleShot(500, [] { say("ready"); });
    return app.exec();
}
