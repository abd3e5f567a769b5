/*
 * Keeps the folded UTF-8 haystack of each item between searches, so that typing a query does not
 * fold the library's texts again. matchingPositions() encodes the query words once, then fetches
 * each item's haystack, which is rebuilt only when the fields it was made from have changed, and
 * runs a byte search over it. filter() turns the positions into items in the same order.
 */
#include "history/LibrarySearchCache.h"

#include "history/LibrarySearch.h"
#include "history/TextFolding.h"

#include <QSet>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    // Equal text in separate buffers still counts as unchanged, so here the characters are
    // compared.
    return *a == *b;
}

// Substring test that looks at 16 positions at a time: a position is a candidate when both
// the word's first and last bytes sit where they should, and only candidates are compared.
bool contains(const QByteArray& haystack, const QByteArray& word) {
    const char* h = haystack.constData();
    const size_t n = haystack.size();
    const size_t k = word.size();
    if (k == 0)
        return true;
    if (k > n)
        return false;
    size_t i = 0;
#if defined(__SSE2__)
    if (k >= 2) {
        const __m128i first = _mm_set1_epi8(word[0]);
        const __m128i last = _mm_set1_epi8(word[k - 1]);
        // The second load reads up to h[i + k + 14], and this bound keeps it inside the haystack.
        // With n = 40 and k = 5, blocks start at 0 and 16, and the 8 bytes from 32 on are left to
        // memmem.
        for (; i + k - 1 + 16 <= n; i += 16) {
            const __m128i blockFirst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i));
            const __m128i blockLast =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + k - 1));
            unsigned mask = _mm_movemask_epi8(
                _mm_and_si128(_mm_cmpeq_epi8(first, blockFirst), _mm_cmpeq_epi8(last, blockLast)));
            while (mask) {
                const int bit = __builtin_ctz(mask);
                // The first and last bytes are known to match, so only the k - 2 between them are
                // compared; for a two-byte word that is none, and the candidate is a hit.
                if (std::memcmp(h + i + bit + 1, word.constData() + 1, k - 2) == 0)
                    return true;
                // Clears the lowest set bit to move on to the next candidate.
                mask &= mask - 1;
            }
        }
    }
#endif
    // Searches the starts the blocks did not cover, which is the whole haystack for a one-byte
    // word or without SSE2.
    return memmem(h + i, n - i, word.constData(), k) != nullptr;
}

bool containsAll(const QByteArray& haystack, const QList<QByteArray>& words) {
    for (const QByteArray& word : words) {
        if (!contains(haystack, word))
            return false;
    }
    return true;
}

} // namespace

bool LibrarySearchCache::isCurrent(const Entry& e, const HistoryItem& item) {
    return e.kind == item.kind && sameText(e.ocrText, item.ocrText) &&
           sameText(e.title, item.title) && sameText(e.summary, item.summary) &&
           sameText(e.transcript, item.transcript) && e.tags == item.tags;
}

const QByteArray& LibrarySearchCache::haystack(const HistoryItem& item) {
    auto it = entries_.find(item.id);
    if (it != entries_.end() && isCurrent(*it, item))
        return it->folded;
    // The copied strings share their buffers with the item. Holding them also keeps a buffer's
    // address from being reused for other text, which the pointer comparison in sameText() relies
    // on.
    Entry entry{item.ocrText,
                item.title,
                item.summary,
                item.transcript,
                item.tags,
                item.kind,
                LibrarySearch::haystack(item).toUtf8()};
    // Replaces an outdated entry of the same id. The reference points into entries_, so use it
    // before the next call that may insert or drop entries.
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
    QList<HistoryItem> result;
    const QList<qsizetype> positions = matchingPositions(items, query);
    result.reserve(positions.size());
    for (const qsizetype i : positions)
        result.append(items[i]);
    return result;
}

QList<qsizetype> LibrarySearchCache::matchingPositions(const QList<HistoryItem>& items,
                                                       const QString& query) {
    // Leftover entries cost only memory, since lookups go by id, so they are dropped only once
    // they outnumber the items. Passing a short list therefore discards the haystacks of items
    // outside it.
    if (entries_.size() > items.size())
        dropMissing(items);
    QList<QByteArray> words;
    for (const QString& word : TextFolding::words(query))
        words.append(word.toUtf8());
    QList<qsizetype> result;
    result.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Without words every position is returned and no haystack is built.
        if (words.isEmpty() || containsAll(haystack(items[i]), words))
            result.append(i);
    }
    return result;
}
