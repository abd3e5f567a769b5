/*
 * Checks how the history library's index.json is read, repaired and rewritten. Tests of reading
 * seed the file with writeFile() before open(), because the store loads its index when it is
 * created. Changes are saved in the background, so a test has to wait, through
 * waitForIndexWrites(), readFile() or reopen(), before it looks at the disk. One test drives
 * HistoryIndexWriter and HistoryIndexFile directly, without a store.
 */
#include "HistoryFixture.h"
#include "history/HistoryIndexWriter.h"

#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

using HistoryIndexTest = HistoryFixture;

namespace {
// Builds one valid index entry, with the id also serving as the file name. The rest goes straight
// after the scale's digit 1, so it must be empty or begin with a comma; the callers then damage
// single fields by replacing text.
QByteArray entry(const QString& id, const QString& rest) {
    return QString(R"({"id":"%1","date":"2025-01-31T09:15:02Z","kind":"area",)"
                   R"("fileName":"%1.png","pixelWidth":4,"pixelHeight":3,"scale":1%2})")
        .arg(id, rest)
        .toUtf8();
}
const QString kGood1 = "11111111-1111-1111-1111-111111111111";
const QString kGood2 = "22222222-2222-2222-2222-222222222222";
} // namespace

// Accepted are a full date and time with a zone, in either letter case. Digits beyond milliseconds
// are cut, so .123456789 reads as .123, and an offset is converted: 10:15:02+01:00 is 09:15:02
// UTC. A missing time or zone, a space as separator, and impossible values such as 30 February or
// hour 25 do not read.
TEST(HistoryItemDates, ReadInternetDateTimes) {
    const struct {
        const char* text;
        const char* utc; // nullptr: does not read
    } cases[] = {
        {"2025-01-31T09:15:02Z", "2025-01-31T09:15:02.000Z"},
        {"2025-01-31T09:15:02.25Z", "2025-01-31T09:15:02.250Z"},
        {"2025-01-31T09:15:02.123456789Z", "2025-01-31T09:15:02.123Z"},
        {"2025-01-31T10:15:02+01:00", "2025-01-31T09:15:02.000Z"},
        {"2025-01-31t09:15:02z", "2025-01-31T09:15:02.000Z"},
        {"2025-01-31", nullptr},
        {"2025-02-30T09:15:02Z", nullptr},
        {"2025-01-31T09:15:02", nullptr},
        {"2025-01-31T25:15:02Z", nullptr},
        {"2025-01-31 09:15:02Z", nullptr},
    };
    for (const auto& c : cases) {
        const auto date = HistoryItem::parseDate(c.text);
        if (c.utc) {
            ASSERT_TRUE(date) << c.text;
            EXPECT_EQ(date->toUTC().toString(Qt::ISODateWithMs), c.utc) << c.text;
        } else {
            EXPECT_FALSE(date) << c.text;
        }
    }
}

TEST_F(HistoryIndexTest, OneBadEntryKeepsTheOthersAndTheOriginalBytes) {
    const QString bad = "33333333-3333-3333-3333-333333333333";
    // Two good entries enclose four bad ones: an unknown kind, a null file name, a fractional
    // pixel width and a tag list holding a number. The null favorite in the first entry is no
    // damage and must not cost that entry.
    const QByteArray original =
        "[" + entry(kGood1, R"(,"favorite":null,"ocrText":"hello")") + "," +
        entry(bad, "").replace(R"("kind":"area")", R"("kind":"panorama")") + "," +
        entry(bad, "").replace(R"("fileName":")" + bad.toUtf8() + R"(.png")",
                               R"("fileName":null)") +
        "," + entry(bad, "").replace(R"("pixelWidth":4)", R"("pixelWidth":4.5)") + "," +
        entry(bad, R"(,"tags":["a",1])") + "," +
        entry(kGood2, "").replace("09:15:02Z", "09:15:02.500Z") + "]";
    writeFile("index.json", original);

    auto& s = open();
    ASSERT_EQ(s.items().size(), 2);
    EXPECT_EQ(s.items()[0].id, QUuid(kGood1));
    EXPECT_EQ(s.items()[0].ocrText, "hello");
    EXPECT_FALSE(s.items()[0].favorite.has_value()) << "null reads as unset";
    EXPECT_EQ(s.items()[1].id, QUuid(kGood2));
    EXPECT_EQ(readFile("index.json"), original) << "reading never rewrites";

    // The first change after a damaged load triggers the rewrite, and the original bytes must be
    // set aside by then, since the four dropped entries exist nowhere else.
    s.toggleFavorite(QUuid(kGood2));
    s.waitForIndexWrites();
    QStringList kept;
    QDirIterator it(folder, {"index.json.corrupt-*"}, QDir::Files);
    while (it.hasNext())
        kept << it.next();
    ASSERT_EQ(kept.size(), 1);
    QFile keptFile(kept.first());
    ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(keptFile.readAll(), original);
    EXPECT_TRUE(
        QRegularExpression(R"(index\.json\.corrupt-\d{8}T\d{6}Z$)").match(kept.first()).hasMatch());

    const QByteArray rewritten = readFile("index.json");
    // An unset favorite is left out of the rewritten file instead of being carried over as null.
    EXPECT_FALSE(rewritten.contains("favorite\":null"));
    EXPECT_TRUE(rewritten.contains(R"("date":"2025-01-31T09:15:02Z")"));
    EXPECT_EQ(reopen()->items().size(), 2);

    // The next change has nothing left to keep.
    s.toggleFavorite(QUuid(kGood2));
    s.waitForIndexWrites();
    EXPECT_EQ(QDir(folder).entryList({"index.json.corrupt-*"}).size(), 1);
}

TEST_F(HistoryIndexTest, UnreadableJsonStartsEmptyAndIsKept) {
    // The text is cut inside its first entry, so no complete entry can be rescued. The file is
    // still kept aside once add() causes a save.
    writeFile("index.json", "[{\"id\":");
    auto& s = open();
    EXPECT_TRUE(s.items().isEmpty());
    s.add(image(2, 2), CaptureKind::area);
    s.waitForIndexWrites();
    EXPECT_EQ(QDir(folder).entryList({"index.json.corrupt-*"}).size(), 1);
}

TEST_F(HistoryIndexTest, NonFiniteNumbersAreNeverWritten) {
    auto& s = open();
    writeFile("rec.mp4", "movie"); // only items whose file exists enter the saved index
    HistoryItem video = item("rec.mp4", CaptureKind::recording, 0);
    // JSON has no notation for NaN or infinity, and Qt writes such numbers as null. The checks
    // below therefore look for a stray null and for the duration key, and expect both bad scales
    // to read back as 1.
    video.scale = qQNaN();
    video.duration = qInf();
    s.insert(video);
    const HistoryItem added = s.add(image(2, 2, qInf()), CaptureKind::area);
    // The picture is written in the background too, and its item belongs in the saved index only
    // once that file exists, so this wait comes before the one for the index.
    ASSERT_TRUE(waitForWrites(added.id));
    s.waitForIndexWrites();
    const QByteArray index = readFile("index.json");
    EXPECT_FALSE(index.contains("null"));
    EXPECT_FALSE(index.contains("duration"));
    const auto reopened = reopen();
    ASSERT_EQ(reopened->items().size(), 2);
    for (const HistoryItem& it : reopened->items())
        EXPECT_EQ(it.scale, 1);
}

TEST_F(HistoryIndexTest, FileNamesOutsideTheFolderAreNeverFollowed) {
    // A file beside the library folder that a crafted index points at.
    QDir().mkpath(folder);
    QFile outside(tmp.path() + "/x");
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("keep me");
    outside.close();

    const QString evil = "44444444-4444-4444-4444-444444444444";
    writeFile("index.json",
              "[" +
                  entry(evil, "").replace(R"("fileName":")" + evil.toUtf8() + R"(.png")",
                                          R"("fileName":"../x")") +
                  "," +
                  entry(kGood1, R"(,"sourceFileName":"../x")")
                      .replace(R"("kind":"area")", R"("kind":"gif")") +
                  "," + entry(kGood2, "") + "]");
    // The period must be set before open(), which prunes while loading. The good entry dates from
    // January 2025 and is pruned, while the two pointing at ../x must go without their target
    // being touched.
    defaults->setInteger("historyRetentionDays", 1);
    auto& s = open();
    ASSERT_EQ(s.items().size(), 0) << "the one good entry is older than a day";
    EXPECT_TRUE(outside.exists());

    // This item is handed to the store directly, so the checks made while reading an index cannot
    // help; the store's own operations have to refuse the name.
    HistoryItem crafted = item("../x", CaptureKind::gif, 0);
    crafted.sourceFileName = "../x";
    EXPECT_TRUE(s.filePath(crafted).isEmpty());
    for (const QString& name : {"..", ".", "", "a/b", "/etc/passwd"})
        EXPECT_TRUE(s.filePath(name).isEmpty()) << name.toStdString();
    s.insert(crafted);
    s.replaceImage(crafted, image(2, 2));
    // Waiting for each future matters: the file work may still be running when the call returns,
    // and the check of the outside file would come too early.
    s.deleteItem(crafted).waitForFinished();
    // The item is handed over again because the delete came before; clear() should face the same
    // name.
    s.insert(crafted);
    s.clear().waitForFinished();
    EXPECT_TRUE(outside.exists());
    QFile check(outside.fileName());
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    // The content is compared as well, since replaceImage() could have overwritten the file and
    // still left it in place.
    EXPECT_EQ(check.readAll(), "keep me");
}

// Saving happens on a worker: however many changes come in a burst, the file ends with the
// last list handed over, the writer's end waits for it, and a failed write never hangs.
TEST_F(HistoryIndexTest, BackgroundWritesEndWithTheLastListHandedOver) {
    QDir().mkpath(folder);
    const QString path = folder + "/index.json";
    const auto namesOf = [](const QList<HistoryItem>& items) {
        QStringList names;
        for (const HistoryItem& it : items)
            names << it.fileName;
        return names;
    };
    QList<HistoryItem> items;
    {
        HistoryIndexWriter writer(path);
        for (int i = 0; i < 300; ++i) {
            // Each list differs from the one before by its first name, so an older list ending up
            // in the file would show: the last one starts with 299.png and holds 300 items.
            items.prepend(item(QString("%1.png").arg(i), CaptureKind::area, 0));
            writer.schedule(items);
        }
        writer.waitForDone();
        EXPECT_EQ(namesOf(HistoryIndexFile(path).read()), namesOf(items));
        // Dropping the first item makes this list differ from the one already on disk, so the
        // comparison after the block passes only if the destructor let this last write finish.
        items.removeFirst();
        writer.schedule(items);
    } // the writer's end waits for the last write
    EXPECT_EQ(namesOf(HistoryIndexFile(path).read()), namesOf(items));

    // No folder can be created beneath a regular file, so the write cannot succeed whatever rights
    // the test runs with. waitForDone() must return all the same.
    writeFile("plain-file", "x"); // a folder that is a file: every write fails
    HistoryIndexWriter broken(folder + "/plain-file/index.json");
    broken.schedule(items);
    broken.waitForDone();
    EXPECT_FALSE(QFile::exists(folder + "/plain-file/index.json"));
}

// One damaged spot in index.json (a cut end, garbage after it, a byte that is not UTF-8, a
// number out of range, nesting deeper than the parser takes) costs at most the entry it is
// in; every other entry is read and the library says it was repaired.
TEST_F(HistoryIndexTest, ADamagedIndexKeepsEveryReadableEntry) {
    const QString third = "33333333-3333-3333-3333-333333333333";
    const QByteArray good1 = entry(kGood1, R"(,"title":"first")");
    const QByteArray good2 = entry(kGood2, "");
    const QByteArray whole = "[" + good1 + "," + good2 + "]";
    // 5000 levels is well past the 1024 that Qt's JSON parser accepts, so parsing the whole file
    // at once fails and the entries around this one have to be recovered separately.
    const QByteArray deep = QByteArray(5000, '[') + QByteArray(5000, ']');
    // The literal with the invalid byte is split after \xff because the hex escape would otherwise
    // take in the b that follows. The number 1e999 is too large for a double.
    const struct {
        const char* label;
        QByteArray bytes;
        QList<QUuid> ids;
    } cases[] = {
        {"missing last byte", whole.chopped(1), {QUuid(kGood1), QUuid(kGood2)}},
        {"trailing garbage", whole + "\n}garbage{", {QUuid(kGood1), QUuid(kGood2)}},
        {"invalid UTF-8 byte",
         "[" +
             entry(kGood1, R"(,"title":"aXb")")
                 .replace("aXb", "a\xff"
                                 "b") +
             "," + good2 + "]",
         {QUuid(kGood1), QUuid(kGood2)}},
        {"1e999",
         "[" + good1 + "," + entry(third, R"(,"duration":1e999)") + "," + good2 + "]",
         {QUuid(kGood1), QUuid(kGood2)}},
        {"deep nesting in one entry",
         "[" + good1 + "," + entry(third, ",\"tags\":" + QString::fromLatin1(deep)) + "," + good2 +
             "]",
         {QUuid(kGood1), QUuid(kGood2)}},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty folder, so no index or set-aside copy from the case
        // before can influence it.
        QDir(folder).removeRecursively();
        writeFile("index.json", c.bytes);
        HistoryStore& s = open();
        QList<QUuid> ids;
        for (const HistoryItem& item : s.items())
            ids << item.id;
        // The third entry may or may not survive its damage; the others always do.
        ids.removeAll(QUuid(third));
        EXPECT_EQ(ids, c.ids) << c.label;
        EXPECT_TRUE(s.repairedAtLoad()) << c.label;
        // The store is destroyed before the next pass deletes the folder, so it is not left open
        // over files that vanish.
        store.reset();
    }
    // The same entries undamaged must not report a repair; otherwise a flag that is simply set on
    // every load would pass the cases above.
    writeFile("index.json", whole);
    EXPECT_FALSE(open().repairedAtLoad());
}

// Keys a newer version wrote are kept through a rewrite, in their place after the known ones.
TEST_F(HistoryIndexTest, UnknownFieldsSurviveARewrite) {
    writeFile("index.json", "[" + entry(kGood1, R"(,"futureKey":{"a":[1,2]},"note":"x\"y")") + "]");
    HistoryStore& s = open();
    ASSERT_EQ(s.items().size(), 1);
    // Any change would do here; its purpose is to make the store write the whole index again from
    // what it holds in memory.
    s.toggleFavorite(QUuid(kGood1));
    const QByteArray rewritten = readFile("index.json");
    EXPECT_TRUE(rewritten.contains(R"("futureKey":{"a":[1,2]})")) << rewritten.constData();
    EXPECT_TRUE(rewritten.contains(R"("note":"x\"y")")) << rewritten.constData();
    EXPECT_TRUE(reopen()->items().first().isFavorite());
    // The parsed value holds a plain quote, while the file text checked above holds it escaped, so
    // both the decoding and the writing of the unknown field are covered.
    EXPECT_EQ(reopen()->items().first().otherFields.value("note").toString(), "x\"y");
}
