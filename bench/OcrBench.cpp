// Text recognition of a screenshot-like 1920x1080 image: in process with warm engines (what
// text capture and the library indexer use) against the `tesseract` command line on the same
// PNG file, in the same run. Prints both times, the words each found, and the time ratio on
// its last line (goal: at most 0.8 with the same words found). The command line runs twice
// per round: as installed (OpenMP threads) and with OMP_THREAD_LIMIT=1, which is often faster
// on a busy machine; the ratio is taken against the faster of the two.
#include "ocr/TextRecognizer.h"
#include "platform/ocr/BarcodeReader.h"
#include "support/RecognitionFixtures.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMap>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

const QStringList kWords = {
    "capture", "library", "window",  "settings", "record",  "export",   "annotate", "select",
    "screen",  "folder",  "preview", "shortcut", "history", "display",  "format",   "quality",
    "timer",   "region",  "cursor",  "camera",   "audio",   "studio",   "caption",  "search",
    "update",  "panel",   "border",  "shadow",   "padding", "gradient", "button",   "toolbar"};

QString sentence(int seed, int words) {
    QStringList out;
    for (int i = 0; i < words; ++i)
        out << kWords[(seed * 7 + i * 13 + i * i) % kWords.size()];
    out[0][0] = out[0][0].toUpper();
    return out.join(' ') + QString(" %1").arg(seed * 37 % 1000);
}

// A light application window: title bar, a sidebar list and a main column of paragraphs, in
// interface-sized text.
QImage screenshotLikeImage(QMap<QString, int>* truth) {
    using namespace RecognitionFixtures;
    QImage image = canvas(QSize(1920, 1080), QColor("#F5F5F7"));
    {
        QPainter p(&image);
        p.fillRect(0, 0, 1920, 40, QColor("#E2E2E6"));
        p.fillRect(0, 40, 300, 1040, QColor("#ECECEF"));
        p.setPen(QColor("#C8C8CC"));
        p.drawLine(300, 40, 300, 1080);
    }
    QStringList sidebar, main;
    for (int i = 0; i < 36; ++i)
        sidebar << sentence(i + 100, 2);
    for (int i = 0; i < 44; ++i)
        main << sentence(i, 11);
    drawText(image, {"Vistrel Library Recent Captures"}, QPoint(700, 4), 16);
    drawText(image, sidebar, QPoint(20, 56), 14);
    drawText(image, main.mid(0, 22), QPoint(330, 56), 14);
    drawText(image, main.mid(22), QPoint(1120, 56), 14);
    for (const QString& line : QStringList{"Vistrel Library Recent Captures"} + sidebar + main)
        for (const QString& w : line.split(' '))
            ++(*truth)[w.toLower()];
    return image;
}

// How many of the rendered words (counted with repeats) the text holds.
int wordsRight(const QString& text, const QMap<QString, int>& truth) {
    QMap<QString, int> found;
    static const QRegularExpression separators("[^\\w]+");
    for (const QString& w : text.toLower().split(separators, Qt::SkipEmptyParts))
        ++found[w];
    int right = 0;
    for (auto it = truth.begin(); it != truth.end(); ++it)
        right += std::min(it.value(), found.value(it.key()));
    return right;
}

// Runs the command line on `file`; its wall time in seconds, or a negative number on failure.
double runCommandLine(const QString& file, bool singleThread, QString* text) {
    QElapsedTimer timer;
    timer.start();
    QProcess tesseract;
    if (singleThread) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("OMP_THREAD_LIMIT", "1");
        tesseract.setProcessEnvironment(env);
    }
    tesseract.start("tesseract", {file, "stdout"});
    if (!tesseract.waitForFinished(600000) || tesseract.exitCode() != 0) {
        std::printf("tesseract command line failed: %s\n",
                    tesseract.readAllStandardError().constData());
        return -1;
    }
    *text = QString::fromUtf8(tesseract.readAllStandardOutput());
    return timer.nsecsElapsed() / 1e9;
}

double median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int runs = 3;

    QMap<QString, int> truth;
    const QImage image = screenshotLikeImage(&truth);
    int truthCount = 0;
    for (int n : truth)
        truthCount += n;
    QTemporaryDir dir;
    const QString file = dir.filePath("screen.png");
    image.save(file);
    if (argc > 1) // keep a copy to look at
        image.save(QString::fromLocal8Bit(argv[1]));

    // Warm engines, as in the running application.
    const std::unique_ptr<TextEngine> engine = TextEngine::create();
    const std::unique_ptr<BarcodeReader> codes = BarcodeReader::create();
    engine->warmUp();
    TextRecognizer::recognize(image.copy(0, 0, 400, 200), *engine, *codes).waitForFinished();

    QList<double> inProcess, installed, singleThread;
    QString ourText, installedText, singleText;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        ourText = TextRecognizer::recognize(image, *engine, *codes).result().text;
        inProcess << timer.nsecsElapsed() / 1e9;
        installed << runCommandLine(file, false, &installedText);
        singleThread << runCommandLine(file, true, &singleText);
        if (installed.back() < 0 || singleThread.back() < 0)
            return 1;
    }

    const double ours = median(inProcess);
    const double cli = std::min(median(installed), median(singleThread));
    std::printf("image: 1920x1080, %d words rendered, %d rounds\n", truthCount, runs);
    std::printf("in process (warm engines):        %.3f s median, %d words right\n", ours,
                wordsRight(ourText, truth));
    std::printf("tesseract command line:           %.3f s median, %d words right\n",
                median(installed), wordsRight(installedText, truth));
    std::printf("tesseract, OMP_THREAD_LIMIT=1:    %.3f s median, %d words right\n",
                median(singleThread), wordsRight(singleText, truth));
    std::printf("ratio in-process/command-line: %.2f\n", ours / cli);
    return 0;
}
