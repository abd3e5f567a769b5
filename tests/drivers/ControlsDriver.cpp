// Runs the message panel or the self-timer countdown on the real display for end-to-end
// tests, and prints what happened on standard output, one line per event.
//   hud <duration>        a message over a full-screen test window that reports clicks
//   countdown <seconds>   prints "done <ms>" or "cancelled <ms>"
#include "capture/selection/Countdown.h"
#include "design/HUD.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {
void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

class ClickTarget : public QWidget {
protected:
    void mousePressEvent(QMouseEvent* e) override {
        say(QString("clicked %1 %2").arg(e->globalPosition().x()).arg(e->globalPosition().y()));
    }
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString mode = argv[1];
    const double value = QString(argv[2]).toDouble();

    if (mode == "hud") {
        auto* target = new ClickTarget;
        target->setGeometry(QGuiApplication::primaryScreen()->geometry());
        target->show();
        QTimer::singleShot(500, [value] {
            HUD::show("Saved", "", "checkmark.circle.fill", value);
            say("shown");
        });
        QTimer::singleShot(int(value * 1000) + 4000, &app, &QApplication::quit);
        return app.exec();
    }
    if (mode == "countdown") {
        QElapsedTimer clock;
        clock.start();
        say("started");
        Countdown::run(int(value), QRectF(100, 100, 400, 300), &app, [&](bool completed) {
            say(QString("%1 %2").arg(completed ? "done" : "cancelled").arg(clock.elapsed()));
            app.quit();
        });
        return app.exec();
    }
    return 2;
}
