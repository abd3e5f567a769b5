// Loads one outside image the way the application does and prints how much the decoding
// raised the process's peak memory: "grew-kb <n> result <w>x<h>" or "grew-kb <n> result error".
// The image memory tests run it as a child, so that each case has a peak of its own.
#include "export/ImageExport.h"

#include <QGuiApplication>

#include <cstdio>
#include <sys/resource.h>

namespace {
long peakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: driver_ImageLoadDriver FILE\n");
        return 2;
    }
    const long before = peakKb();
    const auto image = ImageExport::load(QString::fromLocal8Bit(argv[1]));
    const long grew = peakKb() - before;
    if (image)
        std::printf("grew-kb %ld result %dx%d\n", grew, image->image.width(),
                    image->image.height());
    else
        std::printf("grew-kb %ld result error\n", grew);
    return 0;
}
