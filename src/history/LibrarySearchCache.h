#pragma once

#include "history/HistoryItem.h"

#include <QHash>
#include <QList>
#include <QUuid>

// Keeps each item's folded haystack between queries, so that typing in the search field
// folds only the items that changed since the last query.
class LibrarySearchCache {
public:
    // The items that match `query`, in their order.
    QList<HistoryItem> filter(const QList<HistoryItem>& items, const QString& query);
    // LibrarySearch::haystack(item), from the cache while the item's texts are unchanged.
    const QString& haystack(const HistoryItem& item);

private:
    struct Entry {
        std::optional<QString> ocrText, title, summary, transcript;
        std::optional<QStringList> tags;
        CaptureKind kind = CaptureKind::area;
        QString folded;
    };
    static bool isCurrent(const Entry& entry, const HistoryItem& item);
    void dropMissing(const QList<HistoryItem>& items);

    QHash<QUuid, Entry> entries_;
};
