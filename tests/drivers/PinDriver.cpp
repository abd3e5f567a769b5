// Runs real pins on the display for end-to-end tests.
//   fit    pins a 4000×3000 image at scale 2; prints "pin <x> <y> <width> <height> <zoom>",
//          "ready", then "zoom <zoom> <width> <height>" after every zoom change
//   lock   a plain window fills the screen beneath a 200×150 pin; prints "pin <cx> <cy>"
//          (its centre) and "ready", "below <x> <y>" for every click the window gets and
//          "locked" / "unlocked" when the pin changes
// Both keep running until stopped.
#include "UserServices.h"
#include "pin/PinController.h"
#include "pin/PinPanel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <cstdio>

namespace {
void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

ScreenImage image(int w, int h, double scale) {
    QImage bitmap(w, h, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(QColor(200, 80, 40));
    return ScreenImage{bitmap, scale};
}

// A window that reports where it is clicked.
class Below : public QWidget {
protected:
    void mousePressEvent(QMouseEvent* event) override {
        const QPoint at = event->globalPosition().toPoint();
        say(QStringLiteral("below %1 %2").arg(at.x()).arg(at.y()));
    }
};

// Reports changes of the pin's zoom and lock, polled on the GUI thread.
void watch(QPointer<PinController> pin) {
    auto* timer = new QTimer(qApp);
    auto last = std::make_shared<std::pair<double, bool>>(pin->zoom(), pin->isLocked());
    QObject::connect(timer, &QTimer::timeout, qApp, [pin, last] {
        if (!pin)
            return;
        if (pin->zoom() != last->first)
            say(QStringLiteral("zoom %1 %2 %3")
                    .arg(pin->zoom())
                    .arg(pin->panel()->width())
                    .arg(pin->panel()->height()));
        if (pin->isLocked() != last->second)
            say(pin->isLocked() ? "locked" : "unlocked");
        *last = {pin->zoom(), pin->isLocked()};
    });
    timer->start(30);
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    if (argc < 2)
        return 2;
    UserServices user;
    Services& services = user.services;
    const QString mode = argv[1];
    if (mode == "fit") {
        PinController* pin = PinController::pin(services.windows(), services.navigator(),
                                                services.defaults(), image(4000, 3000, 2));
        const QRect f = pin->panel()->geometry();
        say(QStringLiteral("pin %1 %2 %3 %4 %5")
                .arg(f.x())
                .arg(f.y())
                .arg(f.width())
                .arg(f.height())
                .arg(pin->zoom()));
        watch(pin);
    } else if (mode == "lock") {
        auto* below = new Below;
        below->setGeometry(QGuiApplication::primaryScreen()->geometry());
        below->show();
        QTimer::singleShot(300, qApp, [&services] {
            PinController* pin = PinController::pin(services.windows(), services.navigator(),
                                                    services.defaults(), image(200, 150, 1));
            const QPoint c = pin->panel()->geometry().center();
            say(QStringLiteral("pin %1 %2").arg(c.x()).arg(c.y()));
            watch(pin);
            QTimer::singleShot(300, qApp, [] { say("ready"); });
        });
        return app.exec();
    } else {
        return 2;
    }
    QTimer::singleShot(300, qApp, [] { say("ready"); });
    return app.exec();
}
