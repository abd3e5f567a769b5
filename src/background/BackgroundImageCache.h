#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <functional>
#include <optional>

// The pictures of `image` background fills. A stored style names any path, so a picture is
// read only from a regular file of bounded size, decoded with a size cap, off the GUI
// thread, and kept for later draws. Until it is there (or when it cannot be read) callers
// draw the fallback fill. Pictures are kept by path and the file's modification time, so a
// file replaced by another picture (or one that appears after a failed read) is read again.
class BackgroundImageCache : public QObject {
    Q_OBJECT
public:
    // Built once by the shell and handed to the views and renderers that draw fills.
    BackgroundImageCache();
    // Waits for the loads that are still running.
    ~BackgroundImageCache() override;

    // The picture if it has been loaded; otherwise none, and the first request of a path (at
    // its current modification time) starts a load on the thread pool. A failed load is
    // remembered until the file changes.
    std::optional<QImage> image(const QString& path);
    // For worker threads (exports): loads now when needed. Never call on the GUI thread.
    std::optional<QImage> imageNow(const QString& path);

    // Reads and decodes one picture (a null image when it cannot). The cache calls it off
    // the GUI thread; tests put a counting loader in its place.
    using Loader = std::function<QImage(const QString& path)>;
    static QImage load(const QString& path);
    void setLoader(Loader loader);

    static constexpr int capacity = 4; // pictures kept; the oldest goes first

Q_SIGNALS:
    // A load ended (with or without a picture); emitted on the cache's (GUI) thread so that
    // views can redraw.
    void loaded(const QString& path);

private:
    // The path with the file's modification time.
    static QString keyOf(const QString& path);
    QImage read(const QString& path);
    void store(const QString& key, const QImage& image);

    enum class State { loading, ready, failed };
    struct Entry {
        State state = State::loading;
        QImage image;
    };
    QMutex mutex_;
    QHash<QString, Entry> entries_; // by keyOf
    QStringList order_;             // oldest first
    Loader loader_;
    QThreadPool loads_; // the reads, so that the cache can wait for them before it goes
};
