#pragma once

#include "platform/media/MediaReader.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <functional>
#include <mutex>
#include <optional>

// Where the composition builder gets the facts of its media files.
class MediaProbeSource {
public:
    virtual ~MediaProbeSource() = default;
    // The facts of the file at `path`; none when no regular file is there. Throws MediaError
    // when the file is there but cannot be read as media.
    virtual std::optional<MediaProbe> probe(const QString& path) = 0;
};

// Probes files once and keeps their facts by path, size and modification time, so that
// building a composition again (every edit of the project) opens no file that has not
// changed. Thread-safe.
class MediaProbeCache final : public MediaProbeSource {
public:
    using Loader = std::function<MediaProbe(const QString& path)>;
    // The loader reads a file's facts and throws MediaError; by default it opens a
    // MediaReader.
    explicit MediaProbeCache(Loader loader = {});

    std::optional<MediaProbe> probe(const QString& path) override;

private:
    struct Entry {
        qint64 size = 0;
        QDateTime modified;
        MediaProbe probe;
    };
    Loader loader_;
    std::mutex mutex_;
    QHash<QString, Entry> entries_;
};
