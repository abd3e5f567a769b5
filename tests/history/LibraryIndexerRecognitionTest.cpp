/*
 * Runs the indexer end to end with real text recognition: a drawn picture is stored as a PNG,
 * queued, read and recognised, and its text is then looked up through the library search and in a
 * reopened store.
 */
#include "HistoryFixture.h"

#include "history/LibraryIndexer.h"
#include "history/LibrarySearch.h"
#include "shell/LibraryIndexerSources.h"
#include "support/RecognitionFixtures.h"

#include <QTest>

// The indexer with the application's own readers: the PNG the store wrote, and Tesseract.
using LibraryIndexerRecognitionTest = HistoryFixture;

TEST_F(LibraryIndexerRecognitionTest, ANewCaptureBecomesSearchableByItsText) {
    open();
    QImage picture = RecognitionFixtures::canvas(QSize(1000, 160));
    RecognitionFixtures::drawText(picture, {"Quarterly invoice overview"}, QPoint(30, 40), 48);
    LibraryIndexer indexer(*store, LibraryIndexerSources::application(*defaults));

    const HistoryItem added = store->add({picture, 2}, CaptureKind::area);
    indexer.enqueue(added.id);
    // Recognition really runs here, so the limit is generous; the wait ends as soon as the item is
    // marked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->item(added.id)->isIndexed(); }, 60000));

    const HistoryItem indexed = *store->item(added.id);
    ASSERT_TRUE(indexed.ocrText);
    EXPECT_TRUE(indexed.ocrText->contains("invoice", Qt::CaseInsensitive))
        << indexed.ocrText->toStdString();
    EXPECT_FALSE(indexed.title) << "no on-device model";
    EXPECT_TRUE(LibrarySearch::matches(indexed, "INVOICE quarterly"));
    // "invoice" starts within the first 30 characters and the text is shorter than 90, so the
    // excerpt is the whole text without ellipses.
    EXPECT_EQ(LibrarySearch::snippet(indexed, "invoice").value_or("").trimmed(),
              indexed.ocrText->simplified());
    EXPECT_TRUE(reopen()->item(added.id)->isIndexed()) << "saved in the index";
}
