#pragma once

#include "history/HistoryItem.h"

#include <QFuture>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUuid>
#include <functional>
#include <optional>

class HistoryStore;

// Gives library items their searchable text: recognises the text of each item's image (or
// of a recording's first frame), stores it, marks the item indexed and, when on-device
// titles are on and the model is available, asks for a title. One item at a time, with a
// pause of 0.15 s between items; fresh captures go first, the backlog after them. Every
// image the store writes (a new item of any kind, or a changed picture) is queued by itself
// once its file is on disk.
class LibraryIndexer : public QObject {
    Q_OBJECT
public:
    // What indexing reads with (the application's are built by the shell). Each runs off
    // the GUI thread and answers with a future.
    struct Sources {
        // The picture in an image file, and the first frame of a video or GIF (at most
        // kPosterMaxPixel on its longer side); none when the file is missing or unreadable.
        std::function<QFuture<std::optional<QImage>>(const QString& path)> image;
        std::function<QFuture<std::optional<QImage>>(const QString& path)> poster;
        // The recognised text of a picture; a failed future counts as no text. Without a
        // recogniser (or, for media, a poster reader) items are left for a later backfill.
        std::function<QFuture<QString>(const QImage& image)> recognize;
        // Whether titles may be asked for now ("aiAutoTitles" and the model's availability).
        std::function<bool()> titlesEnabled;
        std::function<QFuture<std::optional<QString>>(const QImage& image, const QString& text)>
            title;
    };
    LibraryIndexer(HistoryStore& store, Sources sources, QObject* parent = nullptr);

    // Queues every item not indexed yet, newest first, behind what is already waiting.
    void backfill();
    // Puts a fresh capture at the front of the queue. An item whose PNG is still being
    // written is queued once the write has finished, so it is never read before it exists.
    void enqueue(const QUuid& id);

    const QList<QUuid>& queue() const { return queue_; }
    bool isRunning() const { return running_; }

    // Poster frames are read at most this many pixels on the longer side.
    static constexpr int kPosterMaxPixel = 1600;
    static constexpr int kPauseMilliseconds = 150;

Q_SIGNALS:
    // One item's indexing has finished (text stored, or found missing, or skipped).
    void itemFinished(const QUuid& id);

private:
    void pump();
    void index(const QUuid& id);
    void recognise(const QUuid& id, const QImage& image);
    void storeText(const QUuid& id, const QImage& image, const QString& text);
    void finish(const QUuid& id);
    bool isCurrentAndFresh(const QUuid& id) const { return current_ == id && !currentStale_; }
    void onImageWritten(const QUuid& id, bool replaced);

    HistoryStore& store_;
    Sources sources_;
    QList<QUuid> queue_;
    bool running_ = false;
    QUuid current_;
    // The image of the item being indexed was replaced meanwhile: its text is not stored.
    bool currentStale_ = false;
    // Items asked for while their PNG was still being written.
    QSet<QUuid> awaitingWrite_;
};
