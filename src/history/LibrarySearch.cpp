/*
 * Tests items against a query by folding both sides and looking for plain substrings, and cuts a
 * display excerpt around a hit. matches() looks for the words in one joined text per item, whereas
 * snippet() goes through its sources one by one, because it has to carry the hit back to the
 * unfolded text.
 */
#include "history/LibrarySearch.h"

#include "history/TextFolding.h"

#include <QTextBoundaryFinder>

namespace {

constexpr qsizetype kLeadCharacters = 30;
constexpr qsizetype kSnippetCharacters = 90;

// The positions (UTF-16 offsets) where user-perceived characters start, plus the end.
QList<qsizetype> characterStarts(const QString& text) {
    QList<qsizetype> starts;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype p = 0; p >= 0 && p <= text.size(); p = finder.toNextBoundary()) {
        starts.append(p);
        if (p == text.size())
            break;
    }
    // The end must be in the list: snippet() takes the size less one as the character count and
    // uses the last entry as a cut position.
    if (starts.isEmpty() || starts.last() != text.size())
        starts.append(text.size());
    return starts;
}

QString withoutLineBreaks(QString text) {
    // Replaced before the single characters, so that a CR LF pair becomes one space and not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (const char16_t c : {u'\n', u'\r', u'\v', u'\f', u'\u0085', u'\u2028', u'\u2029'})
        text.replace(QChar(c), QChar(u' '));
    return text;
}

} // namespace

QString LibrarySearch::haystack(const HistoryItem& item) {
    QStringList parts;
    for (const auto* field : {&item.ocrText, &item.title, &item.summary, &item.transcript}) {
        if (*field)
            parts.append(**field);
    }
    parts.append(item.tags.value_or(QStringList()).join(u' '));
    parts.append(CaptureKinds::title(item.kind));
    // Query words hold no white space, so the line break keeps a word from matching across two
    // fields.
    return TextFolding::fold(parts.join(u'\n'));
}

bool LibrarySearch::containsAll(QStringView foldedHaystack, const QStringList& foldedWords) {
    for (const QString& word : foldedWords) {
        if (!foldedHaystack.contains(word))
            return false;
    }
    return true;
}

bool LibrarySearch::matches(const HistoryItem& item, const QString& query) {
    const QStringList words = TextFolding::words(query);
    // A query without words matches every item, and no haystack is built for it.
    return words.isEmpty() || containsAll(haystack(item), words);
}

std::optional<QString> LibrarySearch::snippet(const HistoryItem& item, const QString& query) {
    const QStringList words = TextFolding::words(query);
    if (words.isEmpty())
        return std::nullopt;
    const QString& word = words.first();
    for (const auto* source : {&item.ocrText, &item.transcript, &item.summary}) {
        if (!*source)
            continue;
        const QString text = withoutLineBreaks(**source);
        const TextFolding::Mapped folded = TextFolding::foldMapped(text);
        const qsizetype found = folded.text.indexOf(word);
        if (found < 0)
            continue;
        // The match is found in the folded text and cut from the original one, so the
        // offset is carried back and counted in characters, not in folded units.
        const qsizetype matchStart = folded.origin[found];
        const QList<qsizetype> starts = characterStarts(text);
        const qsizetype count = starts.size() - 1;
        // The last start at or before the match, so an offset inside a character counts as that
        // character: with starts 0, 1, 3, 4 and a match at 2, this gives 1.
        const qsizetype before =
            std::upper_bound(starts.begin(), starts.end(), matchStart) - starts.begin() - 1;
        const qsizetype first = std::max<qsizetype>(0, before - kLeadCharacters);
        // In a text of 200 characters, a match at character 50 gives 20 to 110, with "…" at both
        // ends; a match at 10 gives 0 to 90, with "…" only at the end.
        const qsizetype last = std::min(count, first + kSnippetCharacters);
        QString excerpt = text.mid(starts[first], starts[last] - starts[first]);
        if (first > 0)
            excerpt.prepend(u'…');
        if (last < count)
            excerpt.append(u'…');
        return excerpt;
    }
    return std::nullopt;
}
