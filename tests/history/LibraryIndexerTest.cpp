/*
 * Drives the library indexer with fake readers, so that its queue can be stopped and inspected at
 * chosen moments. An item is queued by enqueue, by backfill or by its picture being written; the
 * indexer then reads the image, recognises text, may ask for a title, and stores the result on the
 * item. A test can hold reading at a gate, look at the queue, then open the gate and wait for
 * idle. The recognised text names the picture's size, which tells which version was read.
 */
#include "HistoryFixture.h"

#include "history/LibraryIndexer.h"
#include "history/LibrarySearch.h"

#include <QPromise>
#include <QTest>
#include <QtConcurrent>

namespace {

// Reads real files; "recognises" an image as the text naming its size, so each picture
// gives a text of its own; titles are off unless a test turns them on.
struct FakeSources {
    QStringList readPaths;
    bool titles = false;
    bool failRecognition = false;
    // While set, reading an image waits until the test releases it.
    std::shared_ptr<QPromise<void>> gate;

    // The functions keep a pointer to this object and look at its flags when called. A test may
    // therefore change titles or failRecognition after the indexer is built, but the object must
    // outlive the indexer.
    LibraryIndexer::Sources make() {
        LibraryIndexer::Sources s;
        s.image = [this](const QString& path) {
            // Recorded when the read is requested, before the gate, so a held read is listed too.
            readPaths << path;
            // The future is taken once per read, so a test may drop the gate afterwards without
            // affecting a read that already waits on it.
            QFuture<void> wait = gate ? gate->future() : QtFuture::makeReadyFuture();
            return wait.then(QtFuture::Launch::Async, [path]() -> std::optional<QImage> {
                QImage image(path);
                return image.isNull() ? std::nullopt : std::optional<QImage>(image);
            });
        };
        s.recognize = [this](const QImage& image) {
            // The exception travels inside the future and reaches the indexer when it takes the
            // result, not while this function is called.
            if (failRecognition)
                return QtConcurrent::run([]() -> QString { throw std::runtime_error("no"); });
            const QString text = QString("text %1x%2").arg(image.width()).arg(image.height());
            return QtFuture::makeReadyFuture(text);
        };
        s.poster = s.image;
        s.titlesEnabled = [this] { return titles; };
        s.title = [](const QImage&, const QString& text) {
            return QtFuture::makeReadyFuture(std::optional<QString>("Title of " + text));
        };
        return s;
    }
};

class LibraryIndexerTest : public HistoryFixture {
protected:
    LibraryIndexer& indexer() {
        // Built on first use, after the test has opened the store. Pictures added earlier were
        // written with no indexer listening, so they wait for a backfill or an explicit enqueue.
        if (!indexer_)
            indexer_ = std::make_unique<LibraryIndexer>(*store, sources.make());
        return *indexer_;
    }
    // Adds a screenshot whose PNG is already on disk.
    HistoryItem added(int width, int height) {
        const HistoryItem item = store->add(image(width, height), CaptureKind::area);
        EXPECT_TRUE(waitForWrites(item.id));
        return item;
    }
    bool idle() {
        // An empty queue is not enough, because the item being read has already left it.
        return QTest::qWaitFor(
            [&] { return !indexer().isRunning() && indexer().queue().isEmpty(); }, 5000);
    }

    // Declared before the indexer and so destroyed after it, which keeps the pointer held by the
    // reader functions valid.
    FakeSources sources;
    std::unique_ptr<LibraryIndexer> indexer_;
};

} // namespace

TEST_F(LibraryIndexerTest, BackfillGoesNewestFirstAndFreshCapturesJumpTheQueue) {
    open();
    // Added in this order, "a" is the newest and "c" the oldest, so a backfill starts with "a".
    const HistoryItem c = added(3, 3), b = added(2, 2), a = added(1, 1);
    sources.gate = std::make_shared<QPromise<void>>();
    sources.gate->start();
    QList<QUuid> order;
    QObject::connect(&indexer(), &LibraryIndexer::itemFinished,
                     [&](const QUuid& id) { order << id; });

    indexer().backfill();
    ASSERT_TRUE(indexer().isRunning()) << "A is being read";
    EXPECT_EQ(indexer().queue(), (QList<QUuid>{b.id, c.id}));
    // Waiting for this write runs the event loop, and a written picture queues itself, so the
    // calls below may find the item already waiting.
    const HistoryItem d = added(4, 4);
    indexer().enqueue(d.id);
    indexer().enqueue(d.id);
    EXPECT_EQ(indexer().queue(), (QList<QUuid>{d.id, b.id, c.id})) << "no second entry";
    // Waiting items are not queued twice; the one being read is not marked yet and is
    // queued again (its second pass keeps what the first stored).
    indexer().backfill();
    EXPECT_EQ(indexer().queue(), (QList<QUuid>{d.id, b.id, c.id, a.id}));

    // Finish comes before reset: destroying an unfinished promise would cancel the read that waits
    // on it. With the gate gone, later reads start at once.
    sources.gate->finish();
    sources.gate.reset();
    ASSERT_TRUE(idle());
    EXPECT_EQ(order, (QList<QUuid>{a.id, d.id, b.id, c.id, a.id}));
    for (const HistoryItem& it : store->items()) {
        EXPECT_TRUE(it.isIndexed());
        EXPECT_EQ(it.ocrText, QString("text %1x%1").arg(it.pixelWidth));
        EXPECT_FALSE(it.title) << "titles are off";
    }
}

TEST_F(LibraryIndexerTest, ANewCaptureIsReadOnlyOnceItsFileExists) {
    open();
    // Large enough that the PNG is still being written when the capture is queued.
    const HistoryItem fresh = store->add(image(1800, 1200), CaptureKind::area);
    // Reading too early would find no file, and an item without a file is marked as indexed with
    // no text, so the capture would never become searchable.
    indexer().enqueue(fresh.id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->item(fresh.id)->isIndexed(); }, 10000));
    EXPECT_EQ(store->item(fresh.id)->ocrText, "text 1800x1200");
    EXPECT_TRUE(LibrarySearch::matches(*store->item(fresh.id), "1800X1200"));
}

TEST_F(LibraryIndexerTest, EveryWrittenPictureIsReadWithoutBeingAskedFor) {
    open();
    // This call builds the indexer so that it is listening before the picture is written.
    indexer();
    // An imported image: nobody queues it, the written file does.
    const HistoryItem imported = store->add(image(6, 5), CaptureKind::imported);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->item(imported.id)->isIndexed(); }, 10000));
    EXPECT_EQ(store->item(imported.id)->ocrText, "text 6x5");

    // An edit written back over an indexed item is read again.
    store->replaceImage(*store->item(imported.id), image(4, 9));
    // The wait is for the new text, because the indexed mark may still be set from the first
    // reading.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return store->item(imported.id)->ocrText == QString("text 4x9"); }, 10000));
    EXPECT_TRUE(store->item(imported.id)->isIndexed());
}

TEST_F(LibraryIndexerTest, KeepsTextItAlreadyHasAndMarksMissingFiles) {
    open();
    const HistoryItem captured = added(5, 5);
    // Text that is already stored wins over what recognition returns, yet the title is still made
    // from the newly recognised "text 5x5".
    store->update(captured.id, [](HistoryItem& it) { it.ocrText = "from text capture"; });
    HistoryItem gone = item("missing.png", CaptureKind::area, 0);
    store->insert(gone);
    sources.titles = true;
    indexer().backfill();
    ASSERT_TRUE(idle());
    const HistoryItem kept = *store->item(captured.id);
    EXPECT_EQ(kept.ocrText, "from text capture");
    EXPECT_TRUE(kept.isIndexed());
    EXPECT_EQ(kept.title, "Title of text 5x5") << "titles follow the new text";
    const HistoryItem missing = *store->item(gone.id);
    // A missing file is marked as done without text, otherwise each backfill would try it again.
    EXPECT_TRUE(missing.isIndexed());
    EXPECT_FALSE(missing.ocrText || missing.title);

    indexer().backfill();
    EXPECT_TRUE(indexer().queue().isEmpty());
    EXPECT_FALSE(indexer().isRunning()) << "indexed items are not read again";
}

TEST_F(LibraryIndexerTest, FailedRecognitionStoresEmptyTextAndMarksTheItem) {
    open();
    const HistoryItem it = added(6, 6);
    sources.failRecognition = true;
    indexer().enqueue(it.id);
    ASSERT_TRUE(idle());
    // The text is stored as empty, not left unset, and the mark keeps a failing picture from being
    // queued by later backfills.
    EXPECT_EQ(store->item(it.id)->ocrText, "");
    EXPECT_TRUE(store->item(it.id)->isIndexed());
}

TEST_F(LibraryIndexerTest, AReplacedImageIsReadAgainAndItsOldTextDropped) {
    open();
    const HistoryItem it = added(8, 8);
    sources.gate = std::make_shared<QPromise<void>>();
    sources.gate->start();
    indexer().enqueue(it.id);
    ASSERT_TRUE(indexer().isRunning());
    // The redaction lands while the old picture is being read.
    store->replaceImage(it, image(7, 3));
    // The new file must be on disk before the gate opens, since the held read decodes the file
    // only after that.
    ASSERT_TRUE(waitForWrites(it.id));
    sources.gate->finish();
    sources.gate.reset();
    ASSERT_TRUE(idle());
    const HistoryItem after = *store->item(it.id);
    EXPECT_EQ(after.ocrText, "text 7x3");
    EXPECT_TRUE(after.isIndexed());
    EXPECT_FALSE(LibrarySearch::matches(after, "8x8"));
}

TEST_F(LibraryIndexerTest, MediaItemsAreReadFromTheirRecordingsFirstFrame) {
    open();
    // A PNG under a video name stands in for the recording. The format is given explicitly because
    // the suffix names no image format. The GIF itself is never created, so reading it instead
    // would give no text.
    image(9, 4).image.save(folder + "/rec.mp4", "PNG");
    HistoryItem gif = item("clip.gif", CaptureKind::gif, 0);
    gif.sourceFileName = "rec.mp4";
    store->insert(gif);
    indexer().backfill();
    ASSERT_TRUE(idle());
    EXPECT_EQ(sources.readPaths, QStringList{folder + "/rec.mp4"});
    EXPECT_EQ(store->item(gif.id)->ocrText, "text 9x4");
}

TEST_F(LibraryIndexerTest, WithoutARecogniserNothingIsMarked) {
    open();
    const HistoryItem it = added(2, 2);
    LibraryIndexer::Sources none = sources.make();
    // Uses an indexer of its own, since this source has to be missing from construction on.
    // Marking the item here would hide it from a backfill run once a recogniser exists.
    none.recognize = nullptr;
    LibraryIndexer bare(*store, none);
    bare.backfill();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bare.isRunning() && bare.queue().isEmpty(); }));
    EXPECT_FALSE(store->item(it.id)->indexed) << "left for a later backfill";
}
