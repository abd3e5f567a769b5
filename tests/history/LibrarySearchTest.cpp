/*
 * Checks how library text is folded, matched and excerpted, and that the cached search agrees with
 * the direct one. Query and item text are folded alike, so case, accents and character width do
 * not matter, and every query word must occur somewhere in the item. Excerpts are found in folded
 * text but cut from the original, so offsets have to be mapped back. The cache tests edit the
 * items between calls and expect the next filter to notice.
 */
#include "history/LibrarySearch.h"
#include "history/LibrarySearchCache.h"
#include "history/TextFolding.h"

#include <gtest/gtest.h>

namespace {
HistoryItem textItem(const QString& ocr, CaptureKind kind = CaptureKind::area) {
    HistoryItem it;
    it.id = QUuid::createUuid();
    it.kind = kind;
    it.fileName = "a.png";
    it.ocrText = ocr;
    return it;
}
// Both ends are included, so chars(text, 70, 159) gives 90 units.
QString chars(const QString& text, qsizetype from, qsizetype to) {
    return text.mid(from, to - from + 1);
}
} // namespace

TEST(LibrarySearch, FoldingMatchesAcrossCaseAccentsAndWidth) {
    // Words may match in any order, but one that is missing fails the query. Punctuation is kept,
    // so "hello!" is not found in "hello".
    const struct {
        const char* text;
        const char* query;
        bool match;
    } cases[] = {
        {"Über den Wolken", "uber", true},
        {"uber alles", "Über", true},
        {"UBER", "über", true},
        {"le CAFE du coin", "café", true},
        {"cafe\xcc\x81 decomposed", "CAFÉ", true},
        {"ＡＢＣ１２３ full width", "abc123", true},
        {"abc123", "ＡＢＣ", true},
        {"Straße", "STRASSE", true},
        {"ﬁle ligature", "file", true},
        {"hello world", "world hello", true},
        {"hello world", "hello moon", false},
        {"hello", "hello!", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            LibrarySearch::matches(textItem(QString::fromUtf8(c.text)), QString::fromUtf8(c.query)),
            c.match)
            << c.text << " / " << c.query;
    }
}

TEST(LibrarySearch, EveryFieldAndTheKindAreSearched) {
    HistoryItem it = textItem("invoice");
    // With its recognised text removed, the item must no longer match "invoice", while the title,
    // tags and kind still do.
    it.ocrText.reset();
    it.title = "Quarterly report";
    it.tags = QStringList{"finance", "q3"};
    it.kind = CaptureKind::previousArea;
    EXPECT_TRUE(LibrarySearch::matches(it, "report finance"));
    EXPECT_TRUE(LibrarySearch::matches(it, "previous area"));
    EXPECT_FALSE(LibrarySearch::matches(it, "invoice"));
    EXPECT_FALSE(LibrarySearch::snippet(it, "report")) << "titles are never excerpted";
    EXPECT_EQ(LibrarySearch::haystack(it), "quarterly report\nfinance q3\nprevious area");
}

TEST(LibrarySearch, QueryOfSpacesMatchesAllWithoutSnippet) {
    // The last query is U+3000, the ideographic space, which must count as white space like the
    // others.
    for (const char* query : {"", "   ", " \t\n ", "\xe3\x80\x80"}) {
        EXPECT_TRUE(LibrarySearch::matches(textItem("x"), QString::fromUtf8(query)));
        EXPECT_FALSE(LibrarySearch::snippet(textItem("x"), QString::fromUtf8(query)));
    }
    EXPECT_EQ(TextFolding::words(QStringLiteral("  Foo\tBAR  ")), (QStringList{"foo", "bar"}));
}

TEST(LibrarySearch, SnippetIsCutAroundTheFirstWord) {
    QString text;
    for (int i = 0; i < 200; ++i)
        text.append(QChar(u'a' + i % 7));
    // The word starts at 100, so the excerpt starts 30 earlier, at 70, and its 90 characters end
    // at 159. Text is cut on both sides, hence two ellipses. "other" does not occur, yet there is
    // an excerpt, because only the first query word is located.
    const QString at100 = QString(text).replace(100, 6, "target");
    EXPECT_EQ(LibrarySearch::snippet(textItem(at100), "TARGET other"),
              "…" + chars(at100, 70, 159) + "…");
    // Thirty characters before 10 would be negative, so the excerpt starts at 0 without a leading
    // ellipsis and still takes 90 characters.
    const QString at10 = QString(text).replace(10, 6, "target");
    EXPECT_EQ(LibrarySearch::snippet(textItem(at10), "target"), chars(at10, 0, 89) + "…");
    // Each line break becomes one space, "\r\n" included, and the resulting 20 characters fit
    // without ellipses.
    const QString shortText = "one\ntwo target\r\nthree";
    EXPECT_EQ(LibrarySearch::snippet(textItem(shortText), "target"), "one two target three");
    EXPECT_FALSE(LibrarySearch::snippet(textItem(shortText), "missing"));
}

TEST(LibrarySearch, SnippetOffsetSurvivesFoldingThatChangesLength) {
    // Each of these folds to more or fewer units than it has: ß → ss, ﬁ → fi, a decomposed
    // é (two units, one character) → e, and a character outside the BMP.
    const QString prefixes[] = {QString(50, QChar(u'ß')), QString(50, QChar(u'\uFB01')),
                                QString("e\u0301").repeated(50),
                                QString::fromUtf8("\xf0\x9f\x98\x80").repeated(50)};
    for (const QString& prefix : prefixes) {
        const QString text = prefix + "target" + QString(100, QChar(u'z'));
        const auto snippet = LibrarySearch::snippet(textItem(text), "target");
        ASSERT_TRUE(snippet) << prefix.toStdString();
        // 30 characters before the word and 90 in all, counted in the original text.
        const qsizetype unitsPerChar = prefix.size() / 50;
        // 30 characters of prefix, 6 of "target" and 54 of filler make up the 90.
        EXPECT_EQ(*snippet, "…" + prefix.right(30 * unitsPerChar) + "target" +
                                QString(54, QChar(u'z')) + "…");
    }
}

TEST(LibrarySearch, SnippetPrefersRecognisedTextThenTranscriptThenSummary) {
    HistoryItem it = textItem("nothing here");
    it.summary = "summary has word";
    it.transcript = "transcript has word";
    // The recognised text comes first in order but lacks the word, so the transcript is used ahead
    // of the summary.
    EXPECT_EQ(LibrarySearch::snippet(it, "word"), "transcript has word");
    it.ocrText = "ocr has WORD";
    EXPECT_EQ(LibrarySearch::snippet(it, "word"), "ocr has WORD");
}

TEST(LibrarySearchCache, KeepsOrderAndFollowsChanges) {
    QList<HistoryItem> items = {textItem("alpha newest"), textItem("beta"),
                                textItem("alpha middle"), textItem("gamma"),
                                textItem("Alpha oldest")};
    LibrarySearchCache cache;
    auto texts = [](const QList<HistoryItem>& found) {
        QStringList t;
        for (const HistoryItem& it : found)
            t << *it.ocrText;
        return t;
    };
    EXPECT_EQ(texts(cache.filter(items, "ALPHA")),
              (QStringList{"alpha newest", "alpha middle", "Alpha oldest"}));
    EXPECT_EQ(cache.filter(items, "  ").size(), 5);

    // The item keeps its id while its text changes, so a cache that went by id alone would still
    // return the old answer.
    items[1].ocrText = "beta alpha";
    items.removeAt(4);
    EXPECT_EQ(texts(cache.filter(items, "alpha")),
              (QStringList{"alpha newest", "beta alpha", "alpha middle"}));
    items[1].tags = QStringList{"zeta"};
    EXPECT_EQ(texts(cache.filter(items, "zeta")), QStringList{"beta alpha"});
    // After all the edits, each cached text must equal the freshly built one, which the cache
    // holds as UTF-8.
    for (const HistoryItem& it : items)
        EXPECT_EQ(cache.haystack(it), LibrarySearch::haystack(it).toUtf8());
}
