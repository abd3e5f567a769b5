#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

// Thumbnails of the Library grid: decoded and scaled on worker threads, kept in a cache
// bounded in bytes, least recently drawn first out. The grid asks for what it is about to
// draw; the work starts after the paint that asked, the newest request first, so a first
// frame shows at once and scrolling fast never waits behind cells that have already left
// the view. GUI thread only; the work runs on a pool of its own.
class LibraryThumbnailCache : public QObject {
    Q_OBJECT
public:
    // How a file is read: a still image (PNG, JPEG, HEIC, the first frame of a GIF) or a
    // video's poster frame. Each falls back on the other.
    enum class Source { image, video };
    // How the picture meets its box: fitted inside, or filling it and cropped.
    enum class Fit { inside, fill };

    struct Thumb {
        enum class State { loading, ready, failed } state = State::loading;
        QImage image; // ready: the picture at the requested box (or the previous box's size)
    };

    // Thumbnails are decoded at most this many pixels on their longer side.
    static constexpr int kMaxPixel = 560;

    explicit LibraryThumbnailCache(qint64 maxBytes = 256LL << 20, QObject* parent = nullptr);
    ~LibraryThumbnailCache() override;

    // What to draw for `path` in a box of `box` device pixels at `dpr`; asks the workers
    // for it when the cache does not hold it at that size.
    Thumb thumbnail(const QString& path, Source source, Fit fit, QSize box, qreal dpr);
    // Forgets a file whose contents changed.
    void invalidate(const QString& path);
    // Reads, decodes or scales still waiting or running.
    bool hasPending() const { return !pending_.isEmpty() || running_ > 0; }
    qint64 bytesUsed() const { return cache_.totalCost(); }

    // The decoded picture of a file, at most kMaxPixel on its longer side; null when
    // neither reading works. Runs on a worker.
    static QImage load(const QString& path, Source source);
    // `image` fitted into or filling `box` (cropped at the centre).
    static QImage scaled(const QImage& image, Fit fit, QSize box, qreal dpr);

Q_SIGNALS:
    void thumbnailReady(const QString& path);

private:
    struct Entry {
        QImage source;
        QImage display;
        QSize box;
        Fit fit = Fit::inside;
        bool failed = false;
    };
    struct Job {
        QString path;
        Source source = Source::image;
        Fit fit = Fit::inside;
        QSize box;
        qreal dpr = 1;
        QImage decoded; // set when only a new scale is needed
    };
    struct Result {
        QImage source;
        QImage display;
    };
    void schedule(Job job);
    void startJobs();
    void finish(const Job& job, const Result& result);
    static qint64 costOf(const Entry& entry);

    QCache<QString, Entry> cache_;
    QList<Job> pending_; // the newest first
    QHash<QString, int> runningPaths_;
    QHash<QString, quint64> generation_; // bumped by invalidate(): late results are dropped
    int running_ = 0;
    bool startPosted_ = false; // startJobs() is due from the event loop
    class QThreadPool* pool_;
};
