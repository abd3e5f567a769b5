/*
 * Exercises the history store against a real temporary library: pictures, the JSON index beside
 * them, and the list in memory. Adding or replacing an item changes the list at once, while the
 * picture is encoded and written later, so tests wait for the writes of an id before they look at
 * its file. Start-up work such as pruning and adoption runs when the store is opened, so those
 * tests lay out files and settings first. Reopening, or reading the index file directly, shows
 * what was really saved.
 */
#include "HistoryFixture.h"

#include "core/AppPaths.h"
#include "export/ImageExport.h"
#include "history/HistoryIndexFile.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPromise>
#include <QRegularExpression>

namespace {
// Owner, group and other bits (Qt adds "user" bits that mirror the owner's).
int mode(const QString& path) {
    // A folder open to its owner alone comes from Qt as 0x7700 and leaves the mask as 0x7000. A
    // group or other bit survives the mask, so it makes the comparison with the private modes
    // fail.
    return QFileInfo(path).permissions() & 0x7077;
}
constexpr int kPrivateFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr int kPrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
} // namespace

using HistoryStoreTest = HistoryFixture;

TEST_F(HistoryStoreTest, ApplicationStoreLivesInTheDataFolder) {
    const QString expected = qEnvironmentVariable("XDG_DATA_HOME") + "/Vistrel/History";
    EXPECT_EQ(HistoryStore::defaultDirectory(), expected);
    const HistoryStore application(HistoryStore::defaultDirectory(), *defaults);
    EXPECT_EQ(application.directory(), expected);
    EXPECT_EQ(application.indexPath(), expected + "/index.json");
    // Nothing has been added yet, so the folder must already be private once the store has been
    // constructed.
    EXPECT_EQ(mode(expected), kPrivateFolder);
}

TEST_F(HistoryStoreTest, AddWritesThePngAndTheIndexEntry) {
    auto& s = open();
    EXPECT_FALSE(QFile::exists(s.indexPath())) << "no index before the first change";
    QSignalSpy changed(&s, &HistoryStore::itemsChanged);
    // The signal and the new entry are checked before any waiting, because callers see the item as
    // soon as add returns. The file and the saved index are checked after waitForWrites.
    const HistoryItem added = s.add(image(64, 40, 2), CaptureKind::area);
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(s.items().size(), 1);
    EXPECT_EQ(s.items().first(), added);
    ASSERT_TRUE(waitForWrites(added.id));

    // The upper-case id without braces is used twice, as the entry's "id" and as the stem of the
    // picture's name.
    const QString id = added.id.toString(QUuid::WithoutBraces).toUpper();
    EXPECT_EQ(added.fileName, id + ".png");
    const QByteArray index = readFile("index.json");
    // The index is compared as exact text, so key order counts, and fields that are not set, such
    // as title or tags, must be left out instead of written as null. Both uses of %1 take the id.
    const QString expected = QString(R"([{"id":"%1","date":"%2","kind":"area","fileName":"%1.png",)"
                                     R"("pixelWidth":64,"pixelHeight":40,"scale":2}])")
                                 .arg(id, HistoryItem::formatDate(added.date));
    EXPECT_EQ(QString::fromUtf8(index), expected);
    EXPECT_TRUE(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$)")
                    .match(HistoryItem::formatDate(added.date))
                    .hasMatch());

    QImageReader reader(folder + "/" + added.fileName);
    const QImage png = reader.read();
    EXPECT_EQ(png.size(), QSize(64, 40));
    // PNG stores density as whole dots per metre. Scale 2 means 144 dpi, about 5669 dots per
    // metre, which converts back to slightly under 144, hence the tolerance.
    EXPECT_NEAR(png.dotsPerMeterX() * 0.0254, 144, 0.5) << "72 dpi times the scale";
    EXPECT_EQ(mode(folder), kPrivateFolder);
    EXPECT_EQ(mode(s.indexPath()), kPrivateFile);
    EXPECT_EQ(mode(folder + "/" + added.fileName), kPrivateFile);

    // A second store reads back exactly what the first one holds.
    EXPECT_EQ(reopen()->items(), s.items());
}

TEST_F(HistoryStoreTest, FailedPngWriteRemovesTheItemAndTellsTheCaller) {
    auto& s = open();
    QSignalSpy failed(&s, &HistoryStore::imageWriteFailed);
    // A null image cannot be encoded, so the item is listed first and taken out again when the
    // write fails. The signal carries its id, since by then the item can no longer be looked up in
    // the list.
    const HistoryItem added = s.add(ScreenImage{QImage(), 1}, CaptureKind::window);
    ASSERT_TRUE(waitForWrites(added.id));
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.first().at(0).toUuid(), added.id);
    EXPECT_EQ(failed.first().at(1).toString(), "Could not encode image");
    EXPECT_TRUE(s.items().isEmpty());
    EXPECT_EQ(readFile("index.json"), "[]");
}

// Bytes encoded once for every destination are written as they are; an encoding that gave
// none fails the write like an image that cannot be encoded.
TEST_F(HistoryStoreTest, AddWritesSharedPngBytes) {
    auto& s = open();
    QSignalSpy failed(&s, &HistoryStore::imageWriteFailed);
    // These bytes do not form a decodable picture, so finding them unchanged on disk shows that
    // the store neither decodes nor encodes them again.
    const QByteArray bytes = "\x89PNG shared";
    const HistoryItem written = s.add(image(4, 4), CaptureKind::area,
                                      EncodedPng(QtFuture::makeReadyFuture(std::optional(bytes))));
    ASSERT_TRUE(waitForWrites(written.id));
    EXPECT_EQ(readFile(written.fileName), bytes);

    const HistoryItem lost = s.add(image(4, 4), CaptureKind::area, EncodedPng());
    ASSERT_TRUE(waitForWrites(lost.id));
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.first().at(1).toString(), "Could not encode image");
    // The failure takes out the one item it concerns; the item written before it stays.
    EXPECT_EQ(s.items(), QList<HistoryItem>({written}));
}

// A process killed between the index write and the picture write must not leave a record
// naming a file that never came to exist: the saved index takes an item once its file is
// complete, while the list in memory shows it at once. Quitting waits for the picture.
TEST_F(HistoryStoreTest, AnItemEntersTheSavedIndexOnlyOnceItsPictureIsOnDisk) {
    auto& s = open();
    QImage bitmap(4, 4, QImage::Format_RGB32);
    bitmap.fill(Qt::green);
    const QByteArray bytes = ImageExport::data({bitmap, 1}, ImageFormat::png, 1).value();
    // Both ways for a picture to finish are tried on the same store: through the running event
    // loop, and through the blocking call made at exit.
    for (const bool quitting : {false, true}) {
        // The test holds the promise, so the picture stays pending for as long as the checks below
        // need it.
        QPromise<std::optional<QByteArray>> encoding;
        encoding.start();
        const HistoryItem added =
            s.add(image(4, 4), CaptureKind::area, EncodedPng(encoding.future()));
        // Changing the item while its picture is pending must not bring it into the saved index
        // early. The new title has to be kept, though, and appear with the item later.
        s.update(added.id, [](HistoryItem& item) { item.title = "while the picture is encoded"; });
        EXPECT_EQ(s.items().first().id, added.id);
        const QList<HistoryItem> saved = HistoryIndexFile(s.indexPath()).read();
        EXPECT_FALSE(std::any_of(saved.begin(), saved.end(),
                                 [&](const HistoryItem& item) { return item.id == added.id; }));

        encoding.addResult(std::optional(bytes));
        encoding.finish();
        if (quitting)
            s.finishWritesForQuit(); // the event loop has ended: no continuation runs
        else
            ASSERT_TRUE(waitForWrites(added.id));
        // The index is written separately from the pictures, so a finished picture does not yet
        // mean that the index on disk is up to date.
        s.waitForIndexWrites();
        const QList<HistoryItem> after = HistoryIndexFile(s.indexPath()).read();
        ASSERT_FALSE(after.isEmpty()) << "quitting " << quitting;
        // New items go to the front, so in the second pass this is the new item and not the one
        // left by the first pass.
        EXPECT_EQ(after.first().id, added.id);
        EXPECT_EQ(after.first().title, "while the picture is encoded");
        EXPECT_TRUE(QFile::exists(folder + "/" + added.fileName));
    }
}

// Quitting waits a bounded time for a picture that does not finish: the process ends with
// the index holding every item whose picture is on disk and none naming a missing file.
TEST_F(HistoryStoreTest, QuittingWaitsABoundedTimeForAPictureThatDoesNotFinish) {
    auto& s = open();
    const HistoryItem written = s.add(image(4, 4), CaptureKind::area);
    ASSERT_TRUE(waitForWrites(written.id));
    // It must stay alive until the end of the test: destroying an unfinished QPromise cancels its
    // future, and the wait would then no longer be for something stuck.
    QPromise<std::optional<QByteArray>> encoding; // never finished, as a stuck encoder
    encoding.start();
    const HistoryItem stuck = s.add(image(4, 4), CaptureKind::area, EncodedPng(encoding.future()));
    QElapsedTimer quitting;
    quitting.start();
    s.finishWritesForQuit();
    // The extra second leaves room for a slow machine beyond the store's own limit.
    EXPECT_LT(quitting.elapsed(), HistoryStore::kQuitWaitMs + 1000);
    const QList<HistoryItem> saved = HistoryIndexFile(s.indexPath()).read();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first().id, written.id);
    EXPECT_FALSE(QFile::exists(folder + "/" + stuck.fileName));
}

TEST_F(HistoryStoreTest, ReplaceImageUpdatesSizeAndForgetsOldText) {
    auto& s = open();
    const HistoryItem added = s.add(image(80, 60, 2), CaptureKind::area);
    ASSERT_TRUE(waitForWrites(added.id));
    // Text, title, summary and the indexed mark all derive from the old pixels and must go with
    // them. The tag was chosen by the user and has to survive the replacement.
    s.update(added.id, [](HistoryItem& it) {
        it.ocrText = "card 4111 1111";
        it.title = "Card";
        it.summary = "A card number";
        it.indexed = true;
        it.tags = QStringList{"keep"};
    });

    // Created after the first write has finished, so the count of one belongs to the replacement.
    QSignalSpy written(&s, &HistoryStore::imageWritten);
    s.replaceImage(*s.item(added.id), image(30, 20, 2));
    ASSERT_TRUE(waitForWrites(added.id));
    ASSERT_EQ(written.count(), 1);
    EXPECT_TRUE(written.first().at(1).toBool()) << "marked as a replacement";

    const HistoryItem after = *s.item(added.id);
    EXPECT_EQ(after.pixelWidth, 30);
    EXPECT_EQ(after.pixelHeight, 20);
    // This tests whether the optional texts are present, so even an empty string left behind would
    // fail.
    EXPECT_FALSE(after.ocrText || after.title || after.summary || after.indexed);
    EXPECT_EQ(after.tags, QStringList{"keep"});
    EXPECT_EQ(QImage(folder + "/" + added.fileName).size(), QSize(30, 20));
    EXPECT_FALSE(readFile("index.json").contains("4111")) << "redacted text left the index";
}

TEST_F(HistoryStoreTest, ReplacementIsNotOverwrittenByTheFirstWrite) {
    auto& s = open();
    // A large noisy image keeps the first encode busy while the replacement is asked for.
    QImage noisy(2400, 1600, QImage::Format_RGB32);
    // Noise compresses badly, which makes the first encode slow. A flat picture could be written
    // before the replacement is even requested, and the order of the two writes would go untested.
    for (int y = 0; y < noisy.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(noisy.scanLine(y));
        for (int x = 0; x < noisy.width(); ++x)
            line[x] = qRgb((x * 7919 + y * 104729) & 255, (x ^ y) & 255, (x * y) & 255);
    }
    const HistoryItem added = s.add({noisy, 1}, CaptureKind::area);
    s.replaceImage(added, image(12, 8));
    ASSERT_TRUE(waitForWrites(added.id));
    // If the slower first write landed last, the file would be 2400 by 1600 while the entry said
    // 12 by 8.
    EXPECT_EQ(QImage(folder + "/" + added.fileName).size(), QSize(12, 8));
    EXPECT_EQ(s.item(added.id)->pixelWidth, 12);
}

TEST_F(HistoryStoreTest, DeletingDuringTheWriteLeavesNoFile) {
    auto& s = open();
    const HistoryItem added = s.add(image(500, 500), CaptureKind::area);
    // The item is deleted with its write possibly still under way. Waiting by id must work
    // although the item has left the list, and a write that ends late must not leave its file
    // behind.
    s.deleteItem(added);
    ASSERT_TRUE(waitForWrites(added.id));
    EXPECT_FALSE(QFile::exists(folder + "/" + added.fileName));
    EXPECT_TRUE(s.items().isEmpty());
}

TEST_F(HistoryStoreTest, PruneKeepsFavouritesAndTaggedItems) {
    // With a limit of 7 days, the items aged 8 and 9 are due for removal and the one aged 1 is
    // not. A favourite mark or a tag overrides age.
    defaults->setInteger("historyRetentionDays", 7);
    HistoryItem fresh = item("fresh.png", CaptureKind::area, 1);
    HistoryItem old = item("old.png", CaptureKind::area, 8);
    HistoryItem favourite = item("fav.png", CaptureKind::area, 8);
    favourite.favorite = true;
    HistoryItem tagged = item("tagged.png", CaptureKind::area, 8);
    tagged.tags = QStringList{"work"};
    // An empty tag list counts as having no tags, so it does not protect the item.
    HistoryItem emptyTags = item("empty.png", CaptureKind::area, 8);
    emptyTags.tags = QStringList{};
    HistoryItem gif = item("clip.gif", CaptureKind::gif, 9);
    gif.sourceFileName = "rec.mp4";
    const QStringList gifFiles = {"clip.gif",        "rec.mp4",        "rec.cursor.json",
                                  "rec.studio.json", "rec.camera.mp4", "rec.clean-0.m4a",
                                  "rec.clean-3.m4a"};
    QByteArray json = "[";
    const QList<HistoryItem> all = {fresh, old, favourite, tagged, emptyTags, gif};
    json = HistoryIndexFile::encode(all);
    writeFile("index.json", json);
    for (const HistoryItem& it : all)
        writeFile(it.fileName, "x");
    for (const QString& name : gifFiles)
        writeFile(name, "x");
    // No list names this file. It has to go because it shares the stem "rec" with the GIF's
    // recording.
    writeFile("rec.clean-4.m4a", "x");
    writeFile("record.png", "x"); // belongs to no item

    // The index, the files and the retention setting must all be in place before this call.
    auto& s = open(); // prunes at start-up
    QStringList kept;
    for (const HistoryItem& it : s.items())
        kept << it.fileName;
    EXPECT_EQ(kept, (QStringList{"fresh.png", "fav.png", "tagged.png"}));
    for (const QString& name : QStringList{"old.png", "empty.png"} + gifFiles)
        EXPECT_FALSE(QFile::exists(folder + "/" + name)) << name.toStdString();
    EXPECT_TRUE(QFile::exists(folder + "/fav.png"));
    EXPECT_FALSE(QFile::exists(folder + "/rec.clean-4.m4a")) << "every file of the stem";
    EXPECT_TRUE(QFile::exists(folder + "/record.png"));
    EXPECT_EQ(reopen()->items(), s.items()) << "the pruned index was saved";
}

TEST_F(HistoryStoreTest, RetentionOfZeroKeepsEverything) {
    // Zero and negative values both switch pruning off, so an item aged 400 days stays. Its
    // picture is not created here, which also shows that a missing file does not cost an entry its
    // place at start-up.
    for (const int days : {0, -3}) {
        defaults->setInteger("historyRetentionDays", days);
        writeFile("index.json", HistoryIndexFile::encode({item("a.png", CaptureKind::area, 400)}));
        EXPECT_EQ(open().items().size(), 1) << days;
    }
}

TEST_F(HistoryStoreTest, TagsAndFavourites) {
    writeFile("index.json", HistoryIndexFile::encode({item("a.png", CaptureKind::area, 0)}));
    auto& s = open();
    const QUuid id = s.items().first().id;
    // Surrounding white space is trimmed, and a tag that differs only in case from one the item
    // has is not added again: "WORK" leaves the first spelling, "Work".
    s.addTag("  Work \n", id);
    s.addTag("WORK", id);
    s.addTag("home", id);
    EXPECT_EQ(s.item(id)->tags, (QStringList{"Work", "home"}));

    const QByteArray before = readFile("index.json");
    // With the index gone, any save would create it again, so its absence after the wait proves
    // that nothing was written. Without the wait, a late save could be missed.
    QFile::remove(s.indexPath());
    s.addTag(" \t ", id);
    s.waitForIndexWrites();
    EXPECT_FALSE(QFile::exists(s.indexPath())) << "a blank tag saves nothing";
    writeFile("index.json", before);

    // Removal needs the exact spelling, unlike adding, so "work" leaves "Work" in place.
    s.removeTag("work", id);
    EXPECT_EQ(s.item(id)->tags, (QStringList{"Work", "home"}));
    s.removeTag("Work", id);
    s.removeTag("home", id);
    // Once the last tag is removed the list is saved as empty, not dropped from the entry.
    EXPECT_TRUE(readFile("index.json").contains(R"("tags":[])"));

    s.toggleFavorite(id);
    EXPECT_TRUE(s.item(id)->isFavorite());
    s.toggleFavorite(id);
    EXPECT_EQ(s.item(id)->favorite, false);

    HistoryItem other = item("b.png", CaptureKind::area, 0);
    other.tags = QStringList{"beta", "Alpha", "work"};
    s.insert(other);
    s.addTag("Work", id);
    // Case is ignored only within one item, so spellings from two items are both listed. Sorting
    // ignores case too: by character code, "Work" would come before "beta".
    EXPECT_EQ(s.allTags(), (QStringList{"Alpha", "beta", "work", "Work"}));
}

TEST_F(HistoryStoreTest, DeletingAGifRemovesItsRecordingAndSideFiles) {
    HistoryItem gif = item("clip.gif", CaptureKind::gif, 0);
    gif.sourceFileName = "rec.mp4";
    const QStringList files = {"clip.gif",        "rec.mp4",        "rec.cursor.json",
                               "rec.studio.json", "rec.camera.mp4", "rec.clean-1.m4a"};
    for (const QString& name : files)
        writeFile(name, "x");
    // Kept out of the list above to show that deletion goes by stem and not by a fixed set of side
    // files.
    writeFile("rec.part0.mov", "x");
    auto& s = open();
    s.insert(gif);
    QFuture<QStringList> done = s.deleteItem(gif);
    // Checked before waiting on the future, because the entry must be gone from the index without
    // waiting for the files to be removed.
    EXPECT_EQ(readFile("index.json"), "[]") << "the index is saved at once";
    done.waitForFinished();
    EXPECT_TRUE(done.result().isEmpty());
    for (const QString& name : files + QStringList{"rec.part0.mov"})
        EXPECT_FALSE(QFile::exists(folder + "/" + name)) << name.toStdString();
}

// A process killed after writing a picture but before saving the index leaves "<ID>.png"
// without an entry: the next launch takes a complete one in once, and removes a damaged one.
TEST_F(HistoryStoreTest, UnclaimedPicturesAreAdoptedOnceAndDamagedOnesRemoved) {
    const QString orphan = "AAAAAAAA-0000-4000-8000-000000000001";
    const QString cut = "AAAAAAAA-0000-4000-8000-000000000002";
    QImage bitmap(30, 20, QImage::Format_RGB32);
    bitmap.fill(Qt::blue);
    // The scale of 2 is carried by the PNG's density. The index is empty, so the adopted item can
    // get its size and scale from nowhere but the picture.
    const QByteArray png = ImageExport::data({bitmap, 2}, ImageFormat::png, 1).value();
    writeFile(orphan + ".png", png);
    // Half of the bytes still begin like a PNG, so the damage shows only when the picture is
    // checked as a whole.
    writeFile(cut + ".png", png.left(png.size() / 2));
    writeFile("not-an-id.png", png); // only id names are the library's own
    writeFile("index.json", "[]");

    HistoryStore& s = open();
    ASSERT_EQ(s.items().size(), 1);
    const HistoryItem adopted = s.items().first();
    EXPECT_EQ(adopted.id, QUuid(orphan));
    EXPECT_EQ(adopted.fileName, orphan + ".png");
    EXPECT_EQ(adopted.pixelWidth, 30);
    EXPECT_EQ(adopted.pixelHeight, 20);
    EXPECT_EQ(adopted.scale, 2);
    EXPECT_FALSE(QFile::exists(folder + "/" + cut + ".png"));
    EXPECT_TRUE(QFile::exists(folder + "/not-an-id.png"));
    s.waitForIndexWrites();
    EXPECT_EQ(HistoryIndexFile(s.indexPath()).read().size(), 1);

    // The first launch saved the adopted item, so its file now has an entry and is not taken in a
    // second time.
    store.reset();
    EXPECT_EQ(open().items().size(), 1) << "a second launch adds nothing";
}
