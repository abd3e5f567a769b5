#pragma once

#include "history/HistoryItem.h"

#include <QString>
#include <QStringList>
#include <optional>

// Matching library items against a query. Texts are folded (TextFolding) on both sides;
// query words are separated by white space and must all occur, in any order and any field.
class LibrarySearch {
public:
    // The folded text a query is matched against: recognised text, title, summary and
    // transcript where set, the tags joined with spaces, and the kind's title, one per line.
    static QString haystack(const HistoryItem& item);
    static bool matches(const HistoryItem& item, const QString& query);
    // Up to 90 characters of the recognised text, transcript or summary (the first that
    // holds the query's first word) starting 30 characters before the word, with "…" where
    // the text goes on. None for a query without words or when no source holds the word.
    static std::optional<QString> snippet(const HistoryItem& item, const QString& query);

    // True when every one of the folded words occurs in the folded haystack.
    static bool containsAll(QStringView foldedHaystack, const QStringList& foldedWords);
};
