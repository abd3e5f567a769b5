#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

// The pictures of `image` background fills. A stored style names any path, so a picture is
// read only from a regular file of bounded size, decoded with a size cap, off the GUI
// thread, and kept for later draws. Until it is there (or when it cannot be read) callers
// draw the fallback fill.
class BackgroundImageCache : public QObject {
    Q_OBJECT
public:
    static BackgroundImageCache& shared();

    // The picture if it has been loaded; otherwise none, and the first request of a path
    // starts a load on the thread pool. A failed load is remembered and not retried.
    std::optional<QImage> image(const QString& path);
    // For worker threads (exports): loads now when needed. Never call on the GUI thread.
    std::optional<QImage> imageNow(const QString& path);

    static constexpr int capacity = 4; // pictures kept; the oldest goes first

Q_SIGNALS:
    // A load ended (with or without a picture); emitted on the cache's (GUI) thread so that
    // views can redraw.
    void loaded(const QString& path);

private:
    BackgroundImageCache();
    static QImage load(const QString& path);
    void store(const QString& path, const QImage& image);

    enum class State { loading, ready, failed };
    struct Entry {
        State state = State::loading;
        QImage image;
    };
    QMutex mutex_;
    QHash<QString, Entry> entries_;
    QStringList order_; // oldest first
};
