#include "platform/media/MediaProbeCache.h"

#include <QFileInfo>

MediaProbeCache::MediaProbeCache(Loader loader)
    : loader_(std::move(loader)) {
    if (!loader_)
        loader_ = [](const QString& path) { return MediaReader::open(path)->probe(); };
}

std::optional<MediaProbe> MediaProbeCache::probe(const QString& path) {
    const QFileInfo info(path);
    // Only regular files: a folder, a device or a pipe named in a project is not media.
    if (!info.exists() || !info.isFile())
        return std::nullopt;
    const QString key = info.absoluteFilePath();
    const qint64 size = info.size();
    const QDateTime modified = info.lastModified();
    {
        std::lock_guard lock(mutex_);
        const auto it = entries_.constFind(key);
        if (it != entries_.constEnd() && it->size == size && it->modified == modified)
            return it->probe;
    }
    // Probed outside the lock: another thread may probe the same file meanwhile, which
    // costs time but gives the same facts.
    MediaProbe probe = loader_(key);
    std::lock_guard lock(mutex_);
    entries_.insert(key, Entry{size, modified, probe});
    return probe;
}
