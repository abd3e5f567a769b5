// Word recall and time of text recognition on the fixture screens (tests/support/
// ScreenFixtures) and on the captures of real X11 windows (tests/fixtures/windows): in process with
// warm engines, as the library indexer reads a capture, against the `tesseract` command line on the
// same PNG files, with its default page segmentation and with --psm 11 (sparse text), in the same
// run. Prints a row per screen and, on its last line, the recall of each and the time ratio against
// the default command line (goal: recall at least the better command-line mode's on every screen,
// ratio at most 0.6). Each command line runs as installed (OpenMP threads) and with
// OMP_THREAD_LIMIT=1, which is much faster on a busy machine; its time is the faster of the two.
// `OcrRecallBench [rounds] [folder]`: rounds of timing (default 3); the screens are saved to
// the folder when one is given.
#include "ocr/TextRecognizer.h"
#include "platform/ocr/BarcodeReader.h"
#include "support/ScreenFixtures.h"
#include "support/WindowFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using ScreenFixtures::Screen;

namespace {

struct Reading {
    QString text;
    QList<double> seconds;
    double median() const {
        QList<double> v = seconds;
        std::sort(v.begin(), v.end());
        return v.isEmpty() ? 0 : v[v.size() / 2];
    }
};

// The command line on `file`; false when it could not run.
bool commandLine(const QString& file, const QStringList& options, bool singleThread,
                 Reading* reading) {
    QElapsedTimer timer;
    timer.start();
    QProcess tesseract;
    if (singleThread) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("OMP_THREAD_LIMIT", "1");
        tesseract.setProcessEnvironment(env);
    }
    tesseract.start("tesseract", QStringList{file, "stdout"} + options);
    if (!tesseract.waitForFinished(600000) || tesseract.exitCode() != 0) {
        std::printf("tesseract command line failed: %s\n",
                    tesseract.readAllStandardError().constData());
        return false;
    }
    reading->seconds << timer.nsecsElapsed() / 1e9;
    reading->text = QString::fromUtf8(tesseract.readAllStandardOutput());
    return true;
}

double recall(const Screen& screen, const QString& text) {
    return screen.words.isEmpty()
               ? 1.0
               : double(ScreenFixtures::found(screen, text).size()) / screen.words.size();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    QList<Screen> screens = ScreenFixtures::all();
    // The real windows as screens of their own, their words counted the same way.
    for (const WindowFixtures::Window& window : WindowFixtures::all()) {
        Screen screen{window.name, window.image, {}};
        for (const QString& word : ScreenFixtures::wordsOf(window.lines.join('\n')))
            if (word.size() >= 3)
                screen.words << ScreenFixtures::Word{word, 0};
        screens << screen;
    }
    QTemporaryDir temporary;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path();
    QDir().mkpath(folder);
    QStringList files;
    for (const Screen& screen : screens) {
        files << folder + "/" + screen.name + ".png";
        screen.image.save(files.back());
    }

    // Warm engines, as in the running application.
    const std::unique_ptr<TextEngine> engine = TextEngine::create();
    const std::unique_ptr<BarcodeReader> codes = BarcodeReader::create();
    engine->warmUp();
    TextRecognizer::recognize(screens.back().image.copy(0, 0, 400, 200), *engine, *codes)
        .waitForFinished();

    QList<Reading> ours(screens.size());
    QList<Reading> standard[2]{QList<Reading>(screens.size()), QList<Reading>(screens.size())};
    QList<Reading> sparse[2]{QList<Reading>(screens.size()), QList<Reading>(screens.size())};
    for (int round = 0; round < rounds; ++round) {
        for (qsizetype i = 0; i < screens.size(); ++i) {
            QElapsedTimer timer;
            timer.start();
            ours[i].text =
                TextRecognizer::recognize(screens[i].image, *engine, *codes).result().text;
            ours[i].seconds << timer.nsecsElapsed() / 1e9;
            for (const bool single : {false, true})
                if (!commandLine(files[i], {}, single, &standard[single][i]) ||
                    !commandLine(files[i], {"--psm", "11"}, single, &sparse[single][i]))
                    return 1;
        }
    }
    // The faster way of running each command line, screen by screen.
    const auto faster = [](const QList<Reading>* ways, qsizetype i) {
        return ways[0][i].median() <= ways[1][i].median() ? ways[0][i] : ways[1][i];
    };

    std::printf("%-20s %6s | %-16s | %-16s | %-16s\n", "image", "words", "ours", "tesseract",
                "tesseract psm 11");
    double oursTime = 0, standardTime = 0, sparseTime = 0;
    int oursFound = 0, standardFound = 0, sparseFound = 0, words = 0, screensAtLeastBest = 0;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const Screen& s = screens[i];
        const Reading standardRun = faster(standard, i), sparseRun = faster(sparse, i);
        const double r[3] = {recall(s, ours[i].text), recall(s, standardRun.text),
                             recall(s, sparseRun.text)};
        std::printf("%-20s %6lld | %5.1f%% %7.2f s | %5.1f%% %7.2f s | %5.1f%% %7.2f s\n",
                    qPrintable(s.name), qlonglong(s.words.size()), 100 * r[0], ours[i].median(),
                    100 * r[1], standardRun.median(), 100 * r[2], sparseRun.median());
        oursTime += ours[i].median();
        standardTime += standardRun.median();
        sparseTime += sparseRun.median();
        words += int(s.words.size());
        oursFound += int(ScreenFixtures::found(s, ours[i].text).size());
        standardFound += int(ScreenFixtures::found(s, standardRun.text).size());
        sparseFound += int(ScreenFixtures::found(s, sparseRun.text).size());
        if (r[0] >= std::max(r[1], r[2]))
            ++screensAtLeastBest;
    }
    std::printf("%d rounds, median times; ours at least the better command line on %d of %lld "
                "screens\n",
                rounds, screensAtLeastBest, qlonglong(screens.size()));
    std::printf("recall ours %.1f%% (%.2f s), tesseract %.1f%% (%.2f s), psm 11 %.1f%% (%.2f s); "
                "time ratio ours/tesseract: %.2f\n",
                100.0 * oursFound / words, oursTime, 100.0 * standardFound / words, standardTime,
                100.0 * sparseFound / words, sparseTime, oursTime / standardTime);
    return 0;
}
