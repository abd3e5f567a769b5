/*
 * Checks which files of a history folder go with an item when they are matched by stem, the name
 * without its last extension. A table pairs one item with the rest of the library. The others are
 * turned into claims first, and belongingTo then picks names from the shared folder list, so a
 * file claimed by another item stays out.
 */
#include "history/HistoryItemFiles.h"

#include <gtest/gtest.h>

namespace {

HistoryItem item(const QString& fileName, std::optional<QString> source = std::nullopt) {
    HistoryItem it;
    it.id = QUuid::createUuid();
    it.kind = source ? CaptureKind::gif : CaptureKind::recording;
    it.fileName = fileName;
    it.sourceFileName = source;
    return it;
}

} // namespace

TEST(HistoryItemFiles, FilesBelongByStemUnlessAnotherItemClaimsThem) {
    // Near misses are included on purpose: "record.mp4" starts with "rec" but has no dot after it,
    // and the bare "rec" has no dot at all, so neither is expected in any row.
    const QStringList folder = {"clip.gif",           "rec.mp4",           "rec.cursor.json",
                                "rec.camera-raw.mp4", "rec.part3.mov",     "rec.2.mp4",
                                "rec.2.studio.json",  "record.mp4",        "rec",
                                "shared.mp4",         "shared.cursor.json"};
    const struct {
        const char* what;
        HistoryItem item;
        QList<HistoryItem> others;
        QStringList expected;
    } table[] = {
        {"a GIF and the recording it came from",
         item("clip.gif", "rec.mp4"),
         {item("rec.2.mp4")},
         {"clip.gif", "rec.mp4", "rec.cursor.json", "rec.camera-raw.mp4", "rec.part3.mov"}},
        {"without the longer stem's item, its files share the shorter stem",
         item("rec.mp4"),
         {},
         {"rec.mp4", "rec.cursor.json", "rec.camera-raw.mp4", "rec.part3.mov", "rec.2.mp4",
          "rec.2.studio.json"}},
        {"a recording that a GIF of the library still names keeps its files",
         item("shared.gif", "shared.mp4"),
         {item("shared.mp4")},
         {}},
        {"the longer stem's own item",
         item("rec.2.mp4"),
         {item("rec.mp4")},
         {"rec.2.mp4", "rec.2.studio.json"}},
    };
    for (const auto& row : table) {
        // Both lists are sorted because the order of the result is not part of what is checked.
        QStringList got =
            HistoryItemFiles::belongingTo(row.item, folder, HistoryItemFiles::claimsOf(row.others));
        got.sort();
        QStringList expected = row.expected;
        expected.sort();
        EXPECT_EQ(got, expected) << row.what;
    }
    // Just the last extension is cut, and a leading dot does not start one.
    EXPECT_EQ(HistoryItemFiles::stem("a.b.c"), "a.b");
    EXPECT_EQ(HistoryItemFiles::stem("plain"), "plain");
    EXPECT_EQ(HistoryItemFiles::stem(".hidden"), ".hidden");
}
