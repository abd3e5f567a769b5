/*
 * Checks the text and membership rules behind the Library's cells and scopes without showing a
 * window: relative dates, the line describing an item, search highlights, and which items a scope
 * holds. Functions that depend on the current time take it as an argument, so the fixed kNow makes
 * their results repeatable. Three of the tests run through tables whose rows name themselves when
 * they fail.
 */
#include "library/LibraryCell.h"
#include "library/LibraryScope.h"
#include "library/RelativeDate.h"

#include <gtest/gtest.h>

namespace {
// Mid-afternoon, so the rows a few hours away stay on the same day: two hours back is 13:00, three
// ahead is 18:00.
const QDateTime kNow = QDateTime(QDate(2026, 3, 18), QTime(15, 0), Qt::LocalTime);
}

TEST(RelativeDate, NamesNearUnitsAndCountsOthers) {
    // One day, week, month or year back has a name, while one minute is still counted. Counts
    // round down: 20 days are two weeks and six days, which gives "2 weeks ago".
    const struct {
        QDateTime date;
        const char* text;
    } table[] = {
        {kNow.addSecs(-20), "now"},
        {kNow.addSecs(-60), "1 minute ago"},
        {kNow.addSecs(-59 * 60), "59 minutes ago"},
        {kNow.addSecs(-2 * 3600), "2 hours ago"},
        {kNow.addDays(-1), "yesterday"},
        {kNow.addDays(-3), "3 days ago"},
        {kNow.addDays(-7), "last week"},
        {kNow.addDays(-20), "2 weeks ago"},
        {kNow.addMonths(-1), "last month"},
        {kNow.addMonths(-5), "5 months ago"},
        {kNow.addYears(-1), "last year"},
        {kNow.addYears(-3), "3 years ago"},
        {kNow.addSecs(3 * 3600), "in 3 hours"},
        {kNow.addDays(1), "tomorrow"},
    };
    for (const auto& row : table)
        EXPECT_EQ(RelativeDate::format(row.date, kNow), row.text) << row.text;
}

TEST(LibraryCell, MetaLine) {
    HistoryItem image;
    image.kind = CaptureKind::area;
    image.pixelWidth = 2880;
    image.pixelHeight = 1800;
    image.date = kNow.addDays(-1);
    // The relative date gets a capital here: format() gives "yesterday", the line starts with
    // "Yesterday".
    EXPECT_EQ(LibraryCell::meta(image, kNow), "Yesterday · 2880 × 1800");

    HistoryItem recording;
    recording.kind = CaptureKind::recording;
    // Has no effect on the text: recordings and GIFs show their kind where an image shows its
    // pixel size.
    recording.pixelWidth = 1920;
    recording.date = kNow.addSecs(-2 * 3600);
    EXPECT_EQ(LibraryCell::meta(recording, kNow), "2 hours ago · Recording");
    recording.kind = CaptureKind::gif;
    EXPECT_EQ(LibraryCell::meta(recording, kNow), "2 hours ago · GIF");

    // An item without a title goes by the name of its kind.
    EXPECT_EQ(LibraryCell::title(image), "Area");
    image.title = "Invoice from the bakery";
    EXPECT_EQ(LibraryCell::title(image), "Invoice from the bakery");
}

TEST(LibraryCell, HighlightsFoldedWords) {
    using Marks = QList<LibraryCell::Mark>;
    // A mark is a start and a length in the snippet's own characters. Marks follow the order of
    // the query's words, not of the text, so "cafe latte" marks 13 before 0. Matches of a word do
    // not overlap: "aa" in "aaaa" is found at 0 and 2, not at 1.
    const struct {
        const char* snippet;
        const char* query;
        Marks marks;
    } table[] = {
        {"Meet at the Café", "cafe", {{12, 4}}},
        {"aaaa", "aa", {{0, 2}, {2, 2}}},
        {"Latte at the CAFE", "cafe latte", {{13, 4}, {0, 5}}},
        // Folding lengthens these texts; the marks still cover the original characters.
        {"Die Straße", "strasse", {{4, 6}}},
        {"Die Straße", "stras", {{4, 5}}},
        {"…in room Galapagos at ten…", "galapagos", {{9, 9}}},
        {"…ﬁle ﬁles…", "file", {{1, 3}, {5, 3}}},
        {"nothing here", "absent", {}},
        {"anything", "   ", {}},
    };
    // "ß" folds to "ss", so the seven letters of "strasse" cover six characters. "stras" ends
    // halfway through the "ß", and the mark takes in the whole character: five from position 4.
    for (const auto& row : table)
        EXPECT_EQ(LibraryCell::highlights(QString::fromUtf8(row.snippet), row.query), row.marks)
            << row.snippet;
}

TEST(LibraryScope, MembershipTitlesAndEquality) {
    HistoryItem shot;
    shot.kind = CaptureKind::area;
    HistoryItem scrolled = shot;
    scrolled.kind = CaptureKind::scrolling;
    HistoryItem imported = shot;
    imported.kind = CaptureKind::imported;
    HistoryItem rec = shot;
    rec.kind = CaptureKind::recording;
    HistoryItem gif = shot;
    gif.kind = CaptureKind::gif;
    // The GIF alone is a favorite and has a tag, so the Favorites and "Work" scopes must hold just
    // this one item.
    gif.favorite = true;
    gif.tags = QStringList{"Work"};
    using K = LibraryScope::Kind;
    // A scrolling capture belongs to two kinds of scope, Screenshots and Scrolling. Tags are
    // compared with their letter case, so the scope "work" holds nothing here.
    const struct {
        LibraryScope scope;
        const char* title;
        std::array<bool, 5> holds; // shot, scrolled, imported, rec, gif
    } table[] = {
        {K::all, "All Captures", {true, true, true, true, true}},
        {K::favorites, "Favorites", {false, false, false, false, true}},
        {K::screenshots, "Screenshots", {true, true, true, false, false}},
        {K::recordings, "Recordings", {false, false, false, true, false}},
        {K::gifs, "GIFs", {false, false, false, false, true}},
        {K::scrolling, "Scrolling", {false, true, false, false, false}},
        {LibraryScope::tag("Work"), "Work", {false, false, false, false, true}},
        {LibraryScope::tag("work"), "work", {false, false, false, false, false}},
    };
    // Must keep the order of the `holds` columns, since the loop pairs the two by index.
    const HistoryItem items[] = {shot, scrolled, imported, rec, gif};
    for (const auto& row : table) {
        EXPECT_EQ(row.scope.title(), row.title);
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(row.scope.holds(items[i]), row.holds[i]) << row.title << " item " << i;
    }
    EXPECT_EQ(LibraryScope::tag("a"), LibraryScope::tag("a"));
    EXPECT_NE(LibraryScope::tag("a"), LibraryScope::tag("A"));
    // A tag may read like a built-in scope's title and still be another scope, so equality cannot
    // rest on title().
    EXPECT_NE(LibraryScope(K::all), LibraryScope::tag("All Captures"));
    EXPECT_EQ(LibraryScope(K::favorites).color(), QColor(232, 163, 23));
}
