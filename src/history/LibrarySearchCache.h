#pragma once

#include "history/HistoryItem.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QUuid>

// Keeps each item's folded haystack between queries, so that typing in the search field
// folds only the items that changed since the last query.
class LibrarySearchCache {
public:
    // The items that match `query`, in their order.
    QList<HistoryItem> filter(const QList<HistoryItem>& items, const QString& query);
    // The positions in `items` of the items that match, ascending.
    QList<qsizetype> matchingPositions(const QList<HistoryItem>& items, const QString& query);
    // LibrarySearch::haystack(item) as UTF-8, from the cache while the item's texts are
    // unchanged. UTF-8 lets the search use memmem(); a byte match is a character match
    // because no UTF-8 sequence starts inside another.
    const QByteArray& haystack(const HistoryItem& item);

private:
    struct Entry {
        std::optional<QString> ocrText, title, summary, transcript;
        std::optional<QStringList> tags;
        CaptureKind kind = CaptureKind::area;
        QByteArray folded;
    };
    static bool isCurrent(const Entry& entry, const HistoryItem& item);
    void dropMissing(const QList<HistoryItem>& items);

    QHash<QUuid, Entry> entries_;
};
