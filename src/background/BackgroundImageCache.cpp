/*
 * Keeps decoded pictures in one map, guarded by a mutex, that two kinds of caller share. image()
 * marks an entry as loading and returns at once, and a pool thread reads the file; imageNow()
 * reads on the calling thread. Both end in store(), which records success or failure and drops old
 * entries.
 */
#include "background/BackgroundImageCache.h"

#include "util/BoundedImage.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QMutexLocker>
#include <QtConcurrent>

BackgroundImageCache::BackgroundImageCache() {
    // The continuation in image() runs on this object's thread, so the cache is moved to the
    // application's thread wherever it was built.
    if (QCoreApplication::instance())
        moveToThread(QCoreApplication::instance()->thread());
}

BackgroundImageCache::~BackgroundImageCache() {
    // Running loads use `this`, so they must end before the members go.
    loads_.waitForDone();
}

QImage BackgroundImageCache::load(const QString& path) {
    const auto bytes = BoundedImage::readRegularFile(path);
    return bytes ? BoundedImage::decode(*bytes) : QImage();
}

void BackgroundImageCache::setLoader(Loader loader) {
    QMutexLocker lock(&mutex_);
    loader_ = std::move(loader);
}

QImage BackgroundImageCache::read(const QString& path) {
    // The loader is copied under the lock but called outside it, so a slow read does not hold up
    // lookups.
    Loader loader;
    {
        QMutexLocker lock(&mutex_);
        loader = loader_;
    }
    return loader ? loader(path) : load(path);
}

QString BackgroundImageCache::keyOf(const QString& path) {
    // A stat only: it neither opens nor waits on the file (a FIFO included).
    const QDateTime modified = QFileInfo(path).lastModified();
    return path + QLatin1Char('\n') +
           (modified.isValid() ? QString::number(modified.toMSecsSinceEpoch()) : QString());
}

std::optional<QImage> BackgroundImageCache::image(const QString& path) {
    const QString key = keyOf(path);
    {
        QMutexLocker lock(&mutex_);
        const auto it = entries_.constFind(key);
        if (it != entries_.constEnd())
            return it->state == State::ready ? std::optional<QImage>(it->image) : std::nullopt;
        // Inserted under the same lock as the lookup, so a second request finds the loading entry
        // and starts no second read.
        entries_.insert(key, Entry{});
    }
    QtConcurrent::run(&loads_, [this, path] {
        return read(path);
    }).then(this, [this, path, key](const QImage& img) {
        // Stored before the signal, so a view that redraws on it finds the picture.
        store(key, img);
        Q_EMIT loaded(path);
    });
    return std::nullopt;
}

std::optional<QImage> BackgroundImageCache::imageNow(const QString& path) {
    const QString key = keyOf(path);
    {
        QMutexLocker lock(&mutex_);
        const auto it = entries_.constFind(key);
        // A load in progress is not waited for; this thread reads the file itself.
        if (it != entries_.constEnd() && it->state != State::loading)
            return it->state == State::ready ? std::optional<QImage>(it->image) : std::nullopt;
    }
    const QImage img = read(path);
    store(key, img);
    return img.isNull() ? std::nullopt : std::optional<QImage>(img);
}

void BackgroundImageCache::store(const QString& key, const QImage& image) {
    QMutexLocker lock(&mutex_);
    entries_.insert(key, Entry{image.isNull() ? State::failed : State::ready, image});
    // Removing the key first keeps it listed once when both paths store it. Loading entries are
    // not in order_, so they neither count towards the capacity nor get evicted; failed ones do.
    order_.removeAll(key);
    order_.append(key);
    while (order_.size() > capacity)
        entries_.remove(order_.takeFirst());
}
