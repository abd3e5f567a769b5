// A scrolling page for the end-to-end tests of scrolling capture: the stitch self-check's
// 700 × 5000 content in a 700 × 900 window at (100, 60) with its 70-pixel title bar,
// 50-pixel bottom bar and scroll thumb (the self-check's own frames), scrolled by the
// mouse wheel, <pixels> per click (120 unless given).
//   ScrollPageDriver [pixels]
// Prints "window <X window id>" and "ready", then "offset <row>" after every scroll.
#include "selftest/StitchSelfTest.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <cstdio>

namespace {
void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

class Page : public QWidget {
public:
    explicit Page(int perClick)
        : perClick_(perClick)
        , content_(StitchSelfTest::makeContent())
        , run_(StitchSelfTest::standardRuns().front()) {
        setWindowFlag(Qt::FramelessWindowHint);
        setFixedSize(700, 900);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(0, 0, StitchSelfTest::frame(content_, offset_, run_));
    }
    void wheelEvent(QWheelEvent* event) override {
        // One click of a wheel is 120 units of angle, whatever the platform.
        const int clicks = -event->angleDelta().y() / 120;
        const int last = content_.height() - 780;
        offset_ = std::clamp(offset_ + clicks * perClick_, 0, last);
        say(QStringLiteral("offset %1").arg(offset_));
        update();
    }

private:
    int perClick_;
    QImage content_;
    StitchSelfTest::Run run_;
    int offset_ = 0;
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int perClick = argc > 1 ? QString(argv[1]).toInt() : 120;
    Page page(perClick > 0 ? perClick : 120);
    page.move(100, 60);
    page.show();
    say(QStringLiteral("window %1").arg(page.winId()));
    QTimer::singleShot(500, [] { say("ready"); });
    return app.exec();
}
