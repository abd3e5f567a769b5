// Word recall of text recognition on whole screens: every fixture screen is read as the
// indexer reads a capture, and each of its painted words must be among the recognised words.
#include "ocr/TextRecognizer.h"
#include "platform/ocr/BarcodeReader.h"
#include "support/ScreenFixtures.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>

using ScreenFixtures::Screen;
using ScreenFixtures::Word;

namespace {

// Text of this size and larger must be read completely; smaller text nearly so.
constexpr int kFullRecallSize = 10;
constexpr double kSmallTextRecall = 0.9;

struct Tally {
    int painted = 0, found = 0;
    QStringList missed;
};

} // namespace

TEST(TextRecall, EveryScreenGivesUpItsWords) {
    const QList<Screen> screens = ScreenFixtures::all();
    // All screens at once, sharing the engines as the indexer and a text capture do.
    const std::unique_ptr<TextEngine> text = TextEngine::create();
    const std::unique_ptr<BarcodeReader> codes = BarcodeReader::create();
    QList<QFuture<RecognitionResult>> readings;
    for (const Screen& screen : screens)
        readings << TextRecognizer::recognize(screen.image, *text, *codes);

    std::printf("%-22s %-12s %-12s %s\n", "image", ">= 10 px", "9 px", "missed");
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const Screen& screen = screens[i];
        const QString text = readings[i].result().text;
        const QList<Word> found = ScreenFixtures::found(screen, text);
        Tally large, small;
        for (const Word& word : screen.words) {
            Tally& tally = word.pixelSize >= kFullRecallSize ? large : small;
            ++tally.painted;
            const bool hit = std::any_of(found.begin(), found.end(),
                                         [&](const Word& w) { return w.text == word.text; });
            if (hit)
                ++tally.found;
            else
                tally.missed << QString("%1@%2").arg(word.text).arg(word.pixelSize);
        }
        std::printf("%-22s %4d / %-5d %4d / %-5d %s\n", qPrintable(screen.name), large.found,
                    large.painted, small.found, small.painted,
                    qPrintable((large.missed + small.missed).join(' ')));
        EXPECT_EQ(large.found, large.painted) << screen.name.toStdString() << " misses "
                                              << large.missed.join(' ').toStdString() << "\nread:\n"
                                              << text.toStdString();
        EXPECT_GE(small.found, kSmallTextRecall * small.painted)
            << screen.name.toStdString() << " misses " << small.missed.join(' ').toStdString();
    }
}
