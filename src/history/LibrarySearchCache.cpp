#include "history/LibrarySearchCache.h"

#include "history/LibrarySearch.h"
#include "history/TextFolding.h"

#include <QSet>

namespace {

// Items handed out by the store share their strings with the cache, so comparing the
// data pointers settles almost every check without reading the text.
bool sameText(const std::optional<QString>& a, const std::optional<QString>& b) {
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    if (a->constData() == b->constData() && a->size() == b->size())
        return true;
    return *a == *b;
}

} // namespace

bool LibrarySearchCache::isCurrent(const Entry& e, const HistoryItem& item) {
    return e.kind == item.kind && sameText(e.ocrText, item.ocrText) &&
           sameText(e.title, item.title) && sameText(e.summary, item.summary) &&
           sameText(e.transcript, item.transcript) && e.tags == item.tags;
}

const QString& LibrarySearchCache::haystack(const HistoryItem& item) {
    auto it = entries_.find(item.id);
    if (it != entries_.end() && isCurrent(*it, item))
        return it->folded;
    Entry entry{item.ocrText,
                item.title,
                item.summary,
                item.transcript,
                item.tags,
                item.kind,
                LibrarySearch::haystack(item)};
    return entries_.insert(item.id, std::move(entry))->folded;
}

void LibrarySearchCache::dropMissing(const QList<HistoryItem>& items) {
    QSet<QUuid> present;
    present.reserve(items.size());
    for (const HistoryItem& item : items)
        present.insert(item.id);
    entries_.removeIf([&](const auto& it) { return !present.contains(it.key()); });
}

QList<HistoryItem> LibrarySearchCache::filter(const QList<HistoryItem>& items,
                                              const QString& query) {
    if (entries_.size() > items.size())
        dropMissing(items);
    const QStringList words = TextFolding::words(query);
    if (words.isEmpty())
        return items;
    QList<HistoryItem> result;
    for (const HistoryItem& item : items) {
        if (LibrarySearch::containsAll(haystack(item), words))
            result.append(item);
    }
    return result;
}
