// "search" results over library items, and which files count as media.
#include "shell/URLCommandLibrary.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// Makes a library item with its own id and a file name derived from it. Without a title or
// recognized text, a search has only the kind's title to go by.
HistoryItem item(int minutesAgo, CaptureKind kind = CaptureKind::area,
                 std::optional<QString> ocrText = std::nullopt,
                 std::optional<QString> title = std::nullopt) {
    HistoryItem made;
    made.id = QUuid::createUuid();
    // Dates count back from a fixed moment in UTC, so expected values can be written out: 1 minute
    // ago is 09:29:00Z.
    made.date = QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC).addSecs(-60 * minutesAgo);
    made.kind = kind;
    made.fileName = made.id.toString(QUuid::WithoutBraces).toUpper() + ".png";
    made.ocrText = ocrText;
    made.title = title;
    return made;
}

QStringList titles(const QJsonArray& results) {
    QStringList out;
    for (const auto& r : results)
        out << r.toObject().value("title").toString();
    return out;
}

TEST(URLCommandLibrary, SearchFoldsTheQueryAndKeepsTheLibraryOrder) {
    const QList<HistoryItem> items{
        item(1, CaptureKind::area, "Gehen wir uber die Brucke", "bridge"),
        item(2, CaptureKind::window, "UBER ALLES", "shout"),
        item(3, CaptureKind::fullscreen, "nothing here", "other"),
        item(4, CaptureKind::imported, std::nullopt, std::nullopt),
    };
    // Case, accents and character width are ignored, and extra spaces only separate words. Every
    // word must match: "über brücke" finds just the first item, as the second has only "UBER". A
    // query without words finds everything. The literals are split because "b", "e" and "c" are
    // hex digits and would otherwise be read as part of the escape before them.
    const struct {
        QString query;
        QStringList titles;
    } cases[] = {
        {QString::fromUtf8("\xC3\x9C"
                           "ber"),
         {"bridge", "shout"}},
        {QString::fromUtf8("  \xC3\xBC"
                           "ber   br\xC3\xBC"
                           "cke "),
         {"bridge"}},
        {QString::fromUtf8("\xEF\xBC\xB5"
                           "ber"),
         {"bridge", "shout"}},      // full-width U
        {"imported", {"Imported"}}, // the kind's title is searched and stands in for a title
        {"missing", {}},
        {"", {"bridge", "shout", "other", "Imported"}},
        {" \t ", {"bridge", "shout", "other", "Imported"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(titles(URLCommandLibrary::searchResults(items, c.query, "/lib")), c.titles)
            << c.query.toStdString();
}

TEST(URLCommandLibrary, ResultsCarryKindDatePathAndSnippet) {
    // The item has no title, so its result is named after the kind. The snippet keeps the text as
    // it was recognized, not as it was folded for the search.
    const HistoryItem found = item(0, CaptureKind::previousArea, "Gehen wir uber die Brucke");
    const QJsonArray results = URLCommandLibrary::searchResults({found},
                                                                QString::fromUtf8("\xC3\x9C"
                                                                                  "ber"),
                                                                "/lib");
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].toObject(), QJsonObject({{"title", "Previous Area"},
                                                  {"kind", "previousArea"},
                                                  {"date", "2025-03-01T09:30:00Z"},
                                                  {"path", "/lib/" + found.fileName},
                                                  {"snippet", "Gehen wir uber die Brucke"}}));
    // No words: no snippet.
    EXPECT_EQ(URLCommandLibrary::searchResults({found}, "", "/lib")[0].toObject().value("snippet"),
              "");
}

TEST(URLCommandLibrary, AtMostFiftyNewestResults) {
    QList<HistoryItem> items;
    // Each title is the item's age in minutes, so the titles show which items were kept: of 0 to
    // 59, the results end at 49. The list is already newest first.
    for (int i = 0; i < 60; ++i)
        items << item(i, CaptureKind::area, std::nullopt, QString::number(i));
    const QStringList got = titles(URLCommandLibrary::searchResults(items, "", "/lib"));
    ASSERT_EQ(got.size(), URLCommandLibrary::kMaxResults);
    EXPECT_EQ(got.first(), "0");
    EXPECT_EQ(got.last(), "49");
}

TEST(URLCommandLibrary, MediaByExtensionInAnyCase) {
    for (const char* media : {"/a/v.mp4", "/a/v.MOV", "/a/v.m4v", "/a/anim.Gif", "/a/v.mkv",
                              "/a/v.WebM", "/a/v.avi", "/a/sound.mp3"})
        EXPECT_TRUE(URLCommandLibrary::isMedia(media)) << media;
    // Only a real extension counts: "/a/gif" has none, and "mp4.png" merely has a media type in
    // its name.
    for (const char* image : {"/a/p.png", "/a/gif", "/a/p.jpeg", "/a/mp4.png"})
        EXPECT_FALSE(URLCommandLibrary::isMedia(image)) << image;
}

} // namespace
