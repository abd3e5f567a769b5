// Shows one plain window with a line of large black text on white, for end-to-end tests of
// text capture and window capture. Prints "ready" once the window has been painted.
//   <text> <x> <y> <width> <height>
#include <QApplication>
#include <QPainter>
#include <QWidget>
#include <cstdio>

namespace {
class TextWindow : public QWidget {
public:
    explicit TextWindow(QString text)
        : text_(std::move(text)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(48);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(rect(), Qt::AlignCenter, text_);
        if (!said_) {
            said_ = true;
            std::printf("ready\n");
            std::fflush(stdout);
        }
    }

private:
    QString text_;
    bool said_ = false;
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 6)
        return 2;
    TextWindow window(QString::fromUtf8(argv[1]));
    window.setWindowTitle(QStringLiteral("Text window"));
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.setGeometry(QString(argv[2]).toInt(), QString(argv[3]).toInt(), QString(argv[4]).toInt(),
                       QString(argv[5]).toInt());
    window.show();
    return app.exec();
}
