// Recognition of captures of real X11 windows (tests/fixtures/windows) at the library's level
// (`accurate`) and the redaction's (`literal`): no word is read more often than the window
// shows it (a line read twice, or cut and read from both sides), and word recall is at least
// that of the `tesseract` command line's better page mode (3 or 11) on the same file. Prints a
// table with the lines read whole beside it: a table's rows are read cell by cell (each cell
// is a block of its own), so they are shown but not required.
#include "intelligence/SensitiveDetector.h"
#include "platform/ocr/TextEngine.h"
#include "platform/ocr/TextImagePreparation.h"
#include "platform/ocr/TextRegions.h"
#include "support/WindowFixtures.h"

#include <QMap>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>

using WindowFixtures::Tally;
using WindowFixtures::Window;

namespace {

QString joined(const QList<TextLine>& lines) {
    QStringList texts;
    for (const TextLine& line : lines)
        texts << line.text;
    return texts.join('\n');
}

QString cell(const Tally& t) {
    return QString("%1/%2 w%3").arg(t.found).arg(t.words).arg(t.wholeLines);
}

} // namespace

TEST(WindowRecall, EachLineOnceAndAtLeastTheCommandLine) {
    const QList<Window> windows = WindowFixtures::all();
    ASSERT_GE(windows.size(), 6);
    const std::unique_ptr<TextEngine> engine = TextEngine::create();
    std::printf("%-16s %6s | %-14s %-14s | %-14s %-14s (found/words, w: whole lines)\n", "window",
                "lines", "accurate", "literal", "cli psm 3", "cli psm 11");
    for (const Window& window : windows) {
        SCOPED_TRACE(window.name.toStdString());
        ASSERT_FALSE(window.image.isNull());
        const std::optional<QString> page = WindowFixtures::commandLineText(window, 3);
        const std::optional<QString> sparse = WindowFixtures::commandLineText(window, 11);
        ASSERT_TRUE(page && sparse) << "the tesseract command line runs";
        const Tally cli[2] = {WindowFixtures::tally(window, *page),
                              WindowFixtures::tally(window, *sparse)};
        const int bestFound = std::max(cli[0].found, cli[1].found);
        Tally ours[2];
        QString texts[2];
        int i = 0;
        for (const TextRecognitionLevel level :
             {TextRecognitionLevel::accurate, TextRecognitionLevel::literal}) {
            texts[i] = joined(engine->recognize(window.image, level).result());
            ours[i] = WindowFixtures::tally(window, texts[i]);
            EXPECT_TRUE(ours[i].repeated.isEmpty())
                << "read twice: " << ours[i].repeated.join(' ').toStdString() << "\n"
                << texts[i].toStdString();
            EXPECT_GE(ours[i].found, bestFound) << texts[i].toStdString();
            ++i;
        }
        std::printf("%-16s %6lld | %-14s %-14s | %-14s %-14s\n", qPrintable(window.name),
                    qlonglong(window.lines.size()), qPrintable(cell(ours[0])),
                    qPrintable(cell(ours[1])), qPrintable(cell(cli[0])), qPrintable(cell(cli[1])));
    }
}

TEST(WindowRecall, BlocksOfRealWindowsNeverShareAPixel) {
    // Scroll bars, cursor boxes, frames and grid lines beside the text of real clients.
    for (const Window& window : WindowFixtures::all()) {
        const QList<TextRegion> regions =
            TextRegions::find(TextImagePreparation::toGrey(window.image));
        EXPECT_FALSE(regions.isEmpty()) << window.name.toStdString();
        for (qsizetype i = 0; i < regions.size(); ++i)
            for (qsizetype j = i + 1; j < regions.size(); ++j)
                EXPECT_FALSE(regions[i].rect.intersects(regions[j].rect))
                    << window.name.toStdString() << " blocks " << i << " and " << j;
    }
}

TEST(WindowRecall, TheDetectorFindsEveryKindOnAnXeditWindow) {
    // The detector reads at the `literal` level: its lines come symbol by symbol, and a key
    // the engine splits inside (its last box reaching over the rest) must stay one match.
    const QList<Window> windows = WindowFixtures::all();
    const auto sensitive = std::find_if(windows.begin(), windows.end(), [](const Window& w) {
        return w.name == "xedit-sensitive";
    });
    ASSERT_NE(sensitive, windows.end());
    const std::unique_ptr<TextEngine> engine = TextEngine::create();
    using SensitiveDetector::Kind;
    const QList<SensitiveDetector::Finding> findings =
        SensitiveDetector::detect(sensitive->image,
                                  {Kind::email, Kind::phone, Kind::card, Kind::secret, Kind::ip},
                                  {engine.get(), nullptr})
            .result();
    QMap<Kind, QStringList> texts;
    for (const SensitiveDetector::Finding& finding : findings)
        texts[finding.kind] << finding.text.value_or(QString());
    EXPECT_EQ(texts.value(Kind::email), QStringList{"jane.doe@example.com"});
    EXPECT_EQ(texts.value(Kind::phone), QStringList{"+1 415 555 0132"});
    EXPECT_EQ(texts.value(Kind::card), QStringList{"4111 1111 1111 1111"});
    ASSERT_EQ(texts.value(Kind::secret).size(), 1);
    const QString key = texts.value(Kind::secret).front();
    EXPECT_TRUE(key.startsWith("sk-live-") && key.endsWith("1b0c")) << key.toStdString();
    EXPECT_FALSE(texts.contains(Kind::ip));
}
