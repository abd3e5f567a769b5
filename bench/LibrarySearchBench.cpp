// Library search over 10,000 items with about 2 KB of recognised text each: the cached
// folded haystacks (what the Library window keeps between key strokes) against folding every
// item anew for each query. Prints milliseconds per query for a few queries and, on its last
// line, the cached time, the uncached time and their ratio (goal: under 20 ms per query).
#include "history/LibrarySearch.h"
#include "history/LibrarySearchCache.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>

namespace {

// Accents, ß, capitals and full-width letters are mixed in so that folding has real work to do.
const QStringList kWords = {
    "capture", "library", "window",  "settings", "record", "export",  "Über",     "straße",
    "café",    "naïve",   "résumé",  "screen",   "folder", "preview", "shortcut", "HISTORY",
    "display", "format",  "quality", "timer",    "region", "cursor",  "camera",   "ＦＵＬＬ",
    "audio",   "studio",  "caption", "search",   "update", "panel",   "border",   "shadow"};

// The fixed seed repeats the same texts in each run; only the ids differ. textBytes is compared
// with QString's size, which counts UTF-16 units, so a text ends between 2048 and 2056 of them for
// 2048.
QList<HistoryItem> makeLibrary(int count, int textBytes) {
    QRandomGenerator random(7);
    QList<HistoryItem> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        QString text;
        while (text.size() < textBytes) {
            text += kWords[random.bounded(kWords.size())];
            text += random.bounded(12) == 0 ? u'\n' : u' ';
        }
        HistoryItem item;
        item.id = QUuid::createUuid();
        item.kind = CaptureKind::area;
        item.fileName = "x.png";
        item.ocrText = text;
        // Every fifth item is tagged, so i % 50 yields only t0, t5 and so on up to t45.
        if (i % 5 == 0)
            item.tags = QStringList{"work", QString("t%1").arg(i % 50)};
        items.append(item);
    }
    return items;
}

template <typename Run> double millisecondsPerQuery(Run run, int repeats) {
    QList<double> times;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        times.append(t.nsecsElapsed() / 1e6);
    }
    // No repeats means that the measurement is skipped. Returning 1 rather than 0 keeps the final
    // ratio a valid division.
    if (times.isEmpty())
        return 1;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QList<HistoryItem> items = makeLibrary(10'000, 2048);
    // "zzqx" is part of no word in the list, so its search cannot stop early in a text, while "e"
    // soon finds a hit in many.
    const QStringList queries = {"capture", "zzqx", "uber strasse", "full t7", "e"};

    LibrarySearchCache cache;
    QElapsedTimer warm;
    warm.start();
    // Fills the cache before the timed queries, so that the one-off folding is reported apart and
    // does not weigh on their medians.
    cache.filter(items, "warm");
    std::printf("first query (folds every item): %.1f ms\n", warm.nsecsElapsed() / 1e6);

    double cachedTotal = 0, uncachedTotal = 0;
    for (const QString& query : queries) {
        qsizetype found = 0;
        const double cached =
            millisecondsPerQuery([&] { found = cache.matchingPositions(items, query).size(); }, 15);
        // Three repeats instead of 15, as each one folds all 10,000 items. With BENCH_CACHED_ONLY
        // set there are none, and the ratio then equals the cached milliseconds.
        const double uncached = millisecondsPerQuery(
            [&] {
                qsizetype n = 0;
                for (const HistoryItem& item : items)
                    n += LibrarySearch::matches(item, query);
                // Replaces the cached count, so the printed number is this one unless the uncached
                // runs are skipped.
                found = n;
            },
            qEnvironmentVariableIsSet("BENCH_CACHED_ONLY") ? 0 : 3);
        std::printf("query %-14s %6lld found  cached %7.2f ms  uncached %8.2f ms\n",
                    qPrintable("\"" + query + "\""), static_cast<long long>(found), cached,
                    uncached);
        cachedTotal += cached;
        uncachedTotal += uncached;
    }
    // The mean of the per-query medians, each query weighing the same.
    const double cached = cachedTotal / queries.size();
    const double uncached = uncachedTotal / queries.size();
    std::printf("cached %.2f ms/query, uncached %.2f ms/query, ratio %.4f\n", cached, uncached,
                cached / uncached);
    // The exit code tells a calling script whether the goal was met; the uncached time has no say
    // in it.
    return cached < 20 ? 0 : 1;
}
