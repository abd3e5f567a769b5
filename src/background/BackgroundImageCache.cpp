#include "background/BackgroundImageCache.h"

#include "util/BoundedImage.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QtConcurrent>

BackgroundImageCache& BackgroundImageCache::shared() {
    static BackgroundImageCache* cache = new BackgroundImageCache;
    return *cache;
}

BackgroundImageCache::BackgroundImageCache() {
    if (QCoreApplication::instance())
        moveToThread(QCoreApplication::instance()->thread());
}

QImage BackgroundImageCache::load(const QString& path) {
    const auto bytes = BoundedImage::readRegularFile(path);
    return bytes ? BoundedImage::decode(*bytes) : QImage();
}

std::optional<QImage> BackgroundImageCache::image(const QString& path) {
    {
        QMutexLocker lock(&mutex_);
        const auto it = entries_.constFind(path);
        if (it != entries_.constEnd())
            return it->state == State::ready ? std::optional<QImage>(it->image) : std::nullopt;
        entries_.insert(path, Entry{});
    }
    QtConcurrent::run([path] { return load(path); }).then(this, [this, path](const QImage& img) {
        store(path, img);
        Q_EMIT loaded(path);
    });
    return std::nullopt;
}

std::optional<QImage> BackgroundImageCache::imageNow(const QString& path) {
    {
        QMutexLocker lock(&mutex_);
        const auto it = entries_.constFind(path);
        if (it != entries_.constEnd() && it->state != State::loading)
            return it->state == State::ready ? std::optional<QImage>(it->image) : std::nullopt;
    }
    const QImage img = load(path);
    store(path, img);
    return img.isNull() ? std::nullopt : std::optional<QImage>(img);
}

void BackgroundImageCache::store(const QString& path, const QImage& image) {
    QMutexLocker lock(&mutex_);
    entries_.insert(path, Entry{image.isNull() ? State::failed : State::ready, image});
    order_.removeAll(path);
    order_.append(path);
    while (order_.size() > capacity)
        entries_.remove(order_.takeFirst());
}
