/*
 * Serves thumbnails from a cache with one entry per path and makes the absent ones on a few worker
 * threads. thumbnail() answers at once and queues a job if needed; startJobs() moves jobs to the
 * pool, and finish() stores the result and emits thumbnailReady(), after which the caller can ask
 * again. Workers touch only their own copy of a job, while the queue, counters and cache belong to
 * the object's thread and need no lock.
 */
#include "library/LibraryThumbnailCache.h"

#include "export/ImageExport.h"
#include "export/MediaExport.h"

#include <QThreadPool>
#include <QtConcurrent>

namespace {

constexpr int kWorkers = 3;
// Requests beyond this many are dropped from the old end: those cells left the view long ago
// and ask again when they come back.
constexpr int kMaxPending = 96;

} // namespace

LibraryThumbnailCache::LibraryThumbnailCache(qint64 maxBytes, QObject* parent)
    : QObject(parent)
    , cache_(std::max<qint64>(maxBytes >> 10, 1))
    , pool_(new QThreadPool(this)) {
    pool_->setMaxThreadCount(kWorkers);
}

// Drops the queued jobs, then blocks until those already running have ended.
LibraryThumbnailCache::~LibraryThumbnailCache() {
    pending_.clear();
    pool_->waitForDone();
}

qint64 LibraryThumbnailCache::costOf(const Entry& entry) {
    // In KiB, so that QCache's int cost holds large budgets.
    return std::max<qint64>((entry.source.sizeInBytes() + entry.display.sizeInBytes()) >> 10, 1);
}

LibraryThumbnailCache::Thumb LibraryThumbnailCache::thumbnail(const QString& path, Source source,
                                                              Fit fit, QSize box, qreal dpr) {
    Entry* entry = cache_.object(path);
    // A failure is remembered, so a broken file is not read again on every paint; invalidate() or
    // eviction allows a new try.
    if (entry && entry->failed)
        return {Thumb::State::failed, {}};
    if (entry && entry->box == box && entry->fit == fit && !entry->display.isNull())
        return {Thumb::State::ready, entry->display};
    if (!runningPaths_.contains(path)) {
        Job job{path, source, fit, box, dpr, {}};
        // Only the size or fit changed, so the decoded image is reused and the file is not read
        // again.
        if (entry)
            job.decoded = entry->source;
        schedule(job);
    }
    // The thumbnail of the old size stands in until the new one is ready.
    if (entry && !entry->display.isNull())
        return {Thumb::State::ready, entry->display};
    return {Thumb::State::loading, {}};
}

void LibraryThumbnailCache::invalidate(const QString& path) {
    cache_.remove(path);
    // Marks a job already running as outdated; its result is dropped in startJobs().
    generation_[path] += 1;
    pending_.removeIf([&](const Job& job) { return job.path == path; });
}

void LibraryThumbnailCache::schedule(Job job) {
    // One pending job per path: a newer request replaces the older one and moves to the front, so
    // what was asked for last is made first.
    pending_.removeIf([&](const Job& other) { return other.path == job.path; });
    pending_.prepend(std::move(job));
    while (pending_.size() > kMaxPending)
        pending_.removeLast();
    // The workers start once the paint that asked is over, so that reading and decoding
    // never compete with the frame being drawn.
    if (!startPosted_) {
        startPosted_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                startPosted_ = false;
                startJobs();
            },
            Qt::QueuedConnection);
    }
}

void LibraryThumbnailCache::startJobs() {
    // No more jobs are handed over than the pool has threads, so waiting jobs stay in pending_,
    // where they can still be reordered or removed.
    while (running_ < kWorkers && !pending_.isEmpty()) {
        const Job job = pending_.takeFirst();
        ++running_;
        runningPaths_[job.path] += 1;
        const quint64 generation = generation_.value(job.path);
        QtConcurrent::run(pool_, [job] {
            Result result;
            result.source = job.decoded.isNull() ? load(job.path, job.source) : job.decoded;
            if (!result.source.isNull())
                result.display = scaled(result.source, job.fit, job.box, job.dpr);
            return result;
        }).then(this, [this, job, generation](const Result& result) {
            --running_;
            if (--runningPaths_[job.path] <= 0)
                runningPaths_.remove(job.path);
            // A job started at generation 0 is discarded if invalidate() has raised it to 1
            // meanwhile, which keeps an old image out of the cache.
            if (generation == generation_.value(job.path))
                finish(job, result);
            startJobs();
        });
    }
}

void LibraryThumbnailCache::finish(const Job& job, const Result& result) {
    auto* entry = new Entry;
    entry->failed = result.source.isNull();
    entry->source = result.source;
    entry->display = result.display;
    entry->box = job.box;
    entry->fit = job.fit;
    // The cache owns the entry from here on and may delete it, so it is not used afterwards.
    cache_.insert(job.path, entry, costOf(*entry));
    Q_EMIT thumbnailReady(job.path);
}

QImage LibraryThumbnailCache::load(const QString& path, Source source) {
    auto still = [&] { return ImageExport::thumbnail(path, kMaxPixel); };
    auto poster = [&] { return MediaExport::posterBlocking(path, kMaxPixel).value_or(QImage()); };
    QImage image = source == Source::video ? poster() : still();
    // The source is only a first guess: if that reader yields nothing, the other one is tried.
    if (image.isNull())
        image = source == Source::video ? still() : poster();
    return image;
}

QImage LibraryThumbnailCache::scaled(const QImage& image, Fit fit, QSize box, qreal dpr) {
    if (image.isNull() || box.isEmpty())
        return {};
    const Qt::AspectRatioMode mode =
        fit == Fit::fill ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio;
    QImage result = image.scaled(box, mode, Qt::SmoothTransformation);
    if (fit == Fit::fill) {
        // Cuts the overhang equally from both sides: 800 by 400 for a box of 200 by 200 scales to
        // 400 by 200, and the crop starts at x = 100.
        const QRect crop((result.width() - box.width()) / 2, (result.height() - box.height()) / 2,
                         box.width(), box.height());
        result = result.copy(crop);
    }
    result = result.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The box is in device pixels: at a ratio of 2, 200 pixels are drawn 100 points wide.
    result.setDevicePixelRatio(dpr);
    return result;
}
