// Encoding speed and size of screenshots: ImageExport's PNG, JPEG and HEIC against scrot
// grabbing and writing the same picture from the same Xvfb screen in the same run.
// Run by hand: build/bench/ImageExportBench. The last line prints the PNG time ratio.
#include "export/ImageExport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Both sides take this many timings. It is odd, so the median is a real middle sample: the third
// of five.
constexpr int kRuns = 5;

// A desktop-like picture: wallpaper gradient, windows with title bars and text, a photo.
QImage screenshotLike(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient wallpaper(0, 0, size.width(), size.height());
    wallpaper.setColorAt(0, QColor(40, 60, 110));
    wallpaper.setColorAt(1, QColor(150, 80, 120));
    p.fillRect(image.rect(), wallpaper);
    // The fixed seed draws the same numbers and noise in each run, so byte counts can be compared
    // between runs.
    QRandomGenerator rng(7);
    const int w = size.width(), h = size.height();
    for (int i = 0; i < 4; ++i) {
        // The four windows overlap in a cascade that stays on screen. At 1920x1080 the last starts
        // at 912,378 and ends at 1872,918.
        const QRect win(w / 10 + i * w / 8, h / 10 + i * h / 12, w / 2, h / 2);
        p.fillRect(win, QColor(248, 248, 250));
        // Multiplying before dividing keeps the integer scaling exact: the title bar is 28 pixels
        // high at a width of 1920 and 56 at 3840.
        p.fillRect(win.x(), win.y(), win.width(), 28 * w / 1920, QColor(225, 225, 230));
        p.setPen(QColor(30, 30, 35));
        QFont f = p.font();
        f.setPixelSize(14 * w / 1920);
        p.setFont(f);
        // The last baseline lies 60 + 23 * 20 = 520 pixels below the window's top at 1920x1080,
        // inside its 540 pixels.
        for (int line = 0; line < 24; ++line)
            p.drawText(win.x() + 20, win.y() + 60 * w / 1920 + line * 20 * w / 1920,
                       QStringLiteral("Line %1 of a document with some words in it, %2")
                           .arg(line)
                           .arg(rng.bounded(100000)));
    }
    const QRect photo(w * 6 / 10, h * 6 / 10, w / 4, h / 4);
    // QRect's bottom() and right() are the last row and column inside it, hence <=. Noise of 0 to
    // 39 in red and green keeps the photo from compressing as easily as the flat windows, while
    // blue stays a smooth ramp.
    for (int y = photo.top(); y <= photo.bottom(); ++y)
        for (int x = photo.left(); x <= photo.right(); ++x)
            image.setPixel(x, y,
                           qRgb((x * 3 + int(rng.bounded(40))) % 256,
                                (y * 2 + int(rng.bounded(40))) % 256, (x + y) % 256));
    return image;
}

// Sorts its own copy. The list must not be empty, and an even count would give the upper of the
// two middle values.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A value of -1 marks a missing result: an encode that gave no data, or a format scrot is not run
// for.
struct Result {
    double ms = 0;
    qint64 bytes = 0;
};

// Times the encoding alone: the picture is already in memory and the result is not written to
// disk. The size is that of the last run.
Result ours(const QImage& image, ImageFormat format) {
    std::vector<double> times;
    qint64 bytes = 0;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer t;
        t.start();
        const auto data = ImageExport::data(ScreenImage{image, 1.0}, format, ImageExport::kQuality);
        times.push_back(t.nsecsElapsed() / 1e6);
        bytes = data ? data->size() : -1;
    }
    return {median(times), bytes};
}

// Each timing spans the whole process: its start, the grab, the encoding and the file write. -o
// lets every run overwrite the same file, whose size is read once at the end.
Result scrot(const QString& display, const QString& file, const QStringList& extra) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        p.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        p.start("scrot", QStringList{"-o"} + extra + QStringList{file});
        p.waitForFinished(60000);
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    return {median(times), QFileInfo(file).size()};
}

// An Xvfb of `size`; its display name is written to our pipe by -displayfd 1.
struct Xvfb {
    QProcess process;
    QString display;
    explicit Xvfb(QSize size) {
        // The server picks a free display number itself. -noreset matters because an X server
        // otherwise resets when its last client leaves, and the root picture would go as soon as
        // hsetroot exits.
        process.start("Xvfb", {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0",
                               QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height())});
        // The number arrives once the server is ready for clients, so this also waits for
        // start-up. "99\n" becomes ":99".
        process.waitForReadyRead(10000);
        display = ':' + QString::fromLatin1(process.readAllStandardOutput()).trimmed();
    }
    ~Xvfb() {
        process.terminate();
        process.waitForFinished(5000);
    }
};

} // namespace

int main(int argc, char** argv) {
    // Must be set before QApplication is made, which picks its platform then. The application
    // object is needed for drawing text.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // A non-empty BENCH_KEEP leaves the pictures on disk for a look. Both sizes use the same
    // names, so the larger size's files are what remains.
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("BENCH_KEEP"));
    double pngRatio4k = 0;
    std::printf("%-10s %-6s %12s %12s %14s %14s\n", "size", "format", "vistrel ms", "scrot ms",
                "vistrel bytes", "scrot bytes");
    for (QSize size : {QSize(1920, 1080), QSize(3840, 2160)}) {
        const QImage image = screenshotLike(size);
        const QString wallpaper = dir.filePath("wallpaper.png");
        // PNG is lossless, so the root window shows the same pixels that ours() encodes from
        // memory.
        image.save(wallpaper);
        Xvfb xvfb(size);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", xvfb.display);
        QProcess setRoot;
        setRoot.setProcessEnvironment(env);
        setRoot.start("hsetroot", {"-full", wallpaper});
        setRoot.waitForFinished(10000);
        const QString label = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        // A null ext means that scrot has no run for this format, and its columns show "-".
        const struct {
            ImageFormat format;
            const char* name;
            QStringList scrotArgs;
            const char* ext;
        } rows[] = {{ImageFormat::png, "PNG", {}, "png"},
                    {ImageFormat::jpeg, "JPEG", {"-q", "90"}, "jpg"},
                    {ImageFormat::heic, "HEIC", {}, nullptr}};
        for (const auto& row : rows) {
            const Result mine = ours(image, row.format);
            Result theirs{-1, -1};
            if (row.ext)
                theirs = scrot(xvfb.display, dir.filePath(QStringLiteral("s.") + row.ext),
                               row.scrotArgs);
            std::printf("%-10s %-6s %12.1f %12s %14lld %14s\n", qPrintable(label), row.name,
                        mine.ms, row.ext ? qPrintable(QString::number(theirs.ms, 'f', 1)) : "-",
                        mine.bytes, row.ext ? qPrintable(QString::number(theirs.bytes)) : "-");
            // Only the PNG row of the larger size feeds the last line. 50 ms against 200 ms would
            // give 0.25, and below 1 ImageExport is faster.
            if (row.format == ImageFormat::png && size.width() == 3840)
                pngRatio4k = mine.ms / theirs.ms;
        }
    }
    std::printf("PNG 3840x2160 encode time vistrel/scrot (scrot includes the grab): %.2f\n",
                pngRatio4k);
    return 0;
}
