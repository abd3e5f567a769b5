// Saves one window of the display, with its window manager's frame, through the capture back
// end the application uses (ScreenSource), for the recognition fixtures of real windows.
//   <window id> <png>   prints "saved <width>x<height>", or "error" and exits 1
#include "platform/capture/ScreenSource.h"

#include <QGuiApplication>
#include <QImage>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const std::unique_ptr<ScreenSource> source = ScreenSource::open();
    WindowGrabFailure failure{};
    const std::optional<QImage> image =
        source ? source->grabWindow(QByteArray(argv[1]).toULongLong(nullptr, 0), true, {}, &failure)
               : std::nullopt;
    if (!image || !image->save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::printf("error\n");
        return 1;
    }
    std::printf("saved %dx%d\n", image->width(), image->height());
    return 0;
}
