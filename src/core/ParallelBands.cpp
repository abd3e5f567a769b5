/*
 * Cuts a range into at most four bands whose borders meet exactly, and blocks until the work on
 * all of them has returned. touchPages uses the same split with pages as its unit.
 */
#include "core/ParallelBands.h"

#include <QThreadPool>
#include <QtConcurrent>
#include <algorithm>
#include <vector>

namespace ParallelBands {

namespace {
// Memory bandwidth, not cores, limits these passes: a few bands are enough.
constexpr qsizetype maxBands = 4;
constexpr qsizetype pageSize = 4096;
} // namespace

void run(qsizetype count, qsizetype minimum,
         const std::function<void(qsizetype begin, qsizetype end)>& work) {
    if (count <= 0)
        return;
    // A count of 1000 with a minimum of 300 gives 3 bands: 0 to 333, 333 to 666 and 666 to 1000.
    const qsizetype bands =
        std::clamp<qsizetype>(count / std::max<qsizetype>(minimum, 1), 1, maxBands);
    if (bands == 1) {
        work(0, count);
        return;
    }
    std::vector<std::pair<qsizetype, qsizetype>> ranges;
    for (qsizetype i = 0; i < bands; ++i)
        ranges.emplace_back(count * i / bands, count * (i + 1) / bands);
    QtConcurrent::blockingMap(ranges,
                              [&work](const auto& range) { work(range.first, range.second); });
}

void touchPages(uchar* data, qsizetype bytes) {
    if (!data || bytes <= 0)
        return;
    const qsizetype pages = (bytes + pageSize - 1) / pageSize;
    // Buffers under 512 pages stay on the calling thread.
    run(pages, 256, [data, bytes](qsizetype begin, qsizetype end) {
        // The volatile write keeps the compiler from dropping the store.
        for (qsizetype page = begin; page < end; ++page)
            static_cast<volatile uchar*>(data)[std::min(page * pageSize, bytes - 1)] = 0;
    });
}

} // namespace ParallelBands
