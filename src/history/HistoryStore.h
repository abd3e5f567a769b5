#pragma once

#include "core/Defaults.h"
#include "core/ScreenImage.h"
#include "history/HistoryIndexWriter.h"
#include "history/HistoryItem.h"
#include "util/EncodedPng.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPromise>
#include <QSet>
#include <QUuid>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// The one owner of the capture library: the folder $XDG_DATA_HOME/Vistrel/History (0700),
// its index.json (0600) and the in-memory items, newest first. Items change on the GUI
// thread only; PNG files and the index are encoded and written on worker threads.
class HistoryStore : public QObject {
    Q_OBJECT
public:
    // The application's library folder: $XDG_DATA_HOME/Vistrel/History.
    static QString defaultDirectory();

    // A store over `directory`: creates the folder, reads the index and prunes after the
    // retention `defaults` hold. The shell builds the application's one; tests make their own.
    HistoryStore(QString directory, const Defaults& defaults, QObject* parent = nullptr);

    const QList<HistoryItem>& items() const { return items_; }
    const QString& directory() const { return directory_; }
    // The user defaults the store was handed (the library's actions save after them).
    const Defaults& defaults() const { return defaults_; }
    QString indexPath() const { return index_.path(); }
    // True when index.json was damaged at launch: its readable entries were kept, and the
    // damaged file is set aside (index.json.corrupt-<time>) before the index is next written.
    bool repairedAtLoad() const { return repairedAtLoad_; }
    // Blocks until index.json holds the current items. Every change saves the index in the
    // background; this runs when the application quits and wherever the file itself is read.
    void waitForIndexWrites() { index_.waitForDone(); }
    // What runs when the application quits: handles events until every picture being
    // written and every hold has finished, at most kQuitWaitMs, then waits for the index.
    // A picture still being written after that is cut short with the process: its hidden
    // temporary file is removed at the next launch, and the file it was to replace stays.
    void finishWritesForQuit();
    static constexpr qint64 kQuitWaitMs = 1500;
    // Work that will change the library in a moment (an editor writing its image back as it
    // closes) holds the quit until it has handed its change over; any thread may release it.
    std::shared_ptr<void> holdQuit();

    // The path of a file of the library folder; empty when `name` is not a plain file name,
    // so that no name read from the index can reach outside the folder.
    QString filePath(const QString& name) const;
    // The item's main file (PNG, video or GIF).
    QString filePath(const HistoryItem& item) const { return filePath(item.fileName); }

    // Makes a screenshot item, puts it first and writes "<ID>.png" in the background; the
    // saved index takes the item once that file is complete. When that write fails the item is
    // removed again and imageWriteFailed() tells the caller.
    HistoryItem add(const ScreenImage& image, CaptureKind kind);
    // The same, writing the bytes of `png` (the image's PNG, encoded once for every
    // destination) instead of encoding again.
    HistoryItem add(const ScreenImage& image, CaptureKind kind, const EncodedPng& png);
    // Puts a ready-made item whose files already lie in the folder first and saves.
    void insert(const HistoryItem& item);
    std::optional<HistoryItem> item(const QUuid& id) const;
    // Applies `change` to the stored record of the first item with `id`, saves, notifies.
    void update(const QUuid& id, const std::function<void(HistoryItem&)>& change);
    // Sets the recognised text and marks the item indexed.
    void setOCRText(const QString& text, const QUuid& id);
    // Writes a changed image (crop, redaction) over the item's file in the background.
    // Once written, the record takes the new pixel size and scale and loses its recognised
    // text, title, summary and indexed flag, so that text no longer in the picture is no
    // longer searchable; imageWritten(id, true) asks the indexer to read it again.
    void replaceImage(const HistoryItem& item, const ScreenImage& image);
    void toggleFavorite(const QUuid& id);
    void addTag(const QString& tag, const QUuid& id);
    void removeTag(const QString& tag, const QUuid& id);
    QStringList allTags() const;
    // Removes the item and moves every file that belongs to it (HistoryItemFiles) to the
    // desktop trash on a worker, so that a deletion can be undone. The future gives the files
    // that could not be moved; they stay where they are for the caller to decide.
    QFuture<QStringList> deleteItem(const HistoryItem& item);
    // Empties the library, moving every item's files to the trash like deleteItem().
    QFuture<QStringList> clear();
    // Removes items older than "historyRetentionDays" that are neither favourites nor tagged,
    // with their files (for good: the user chose the retention).
    void prune();
    // How many items prune() would remove with a retention of `days` (0 below 1 day).
    qsizetype expiredCount(qint64 days) const;

    // True while a PNG of the item is still being written.
    bool isWritePending(const QUuid& id) const { return writes_.contains(id); }
    // Finishes once the item just add()ed is stored: its picture on disk and the index
    // naming it written. Gives nothing then, or the failure; an awaited item that could not
    // be stored is gone from the library again (its picture too), so that nothing
    // half-stored is shown. An item with nothing pending is stored already.
    QFuture<std::optional<QString>> whenStored(const QUuid& id);

Q_SIGNALS:
    // Every change of items(), and a replaced image.
    void itemsChanged();
    // A PNG of the item is on disk: its first write (`replaced` false) or a replacement.
    void imageWritten(const QUuid& id, bool replaced);
    // A PNG write failed. After a failed first write the item is already gone.
    void imageWriteFailed(const QUuid& id, const QString& message);
    // index.json could not be written (it keeps what it held); once per run of failures.
    void indexWriteFailed(const QString& message);

private:
    struct WriteOutcome {
        bool ok = false;
        QString error;
    };
    struct Write {
        QString path;
        ScreenImage image;
        bool replacing = false;
        std::optional<EncodedPng> png; // already on its way; else the write encodes
    };
    using Stored = std::shared_ptr<QPromise<std::optional<QString>>>;
    qsizetype indexOf(const QUuid& id) const;
    // Takes in pictures named "<ID>.png" that no entry claims (the process ended between
    // writing a picture and saving the index); removes those that are damaged.
    bool adoptUnclaimedPictures();
    quint64 save();
    void changed();
    void indexWritten(quint64 serial, const std::optional<QString>& failure);
    void settleStored(const QUuid& id, const std::optional<QString>& failure);
    QList<HistoryItem> expiredItems(qint64 days) const;
    QFuture<QStringList> trashFiles(const QList<HistoryItem>& gone);
    void writeImage(const QUuid& id, const Write& write);
    void startWrite(const QUuid& id);
    void finishWrite(const QUuid& id, const WriteOutcome& outcome);
    static WriteOutcome writeBytes(const QString& path, const std::optional<QByteArray>& bytes);

    QString directory_;
    const Defaults& defaults_;
    HistoryIndexWriter index_;
    bool repairedAtLoad_ = false;
    QList<HistoryItem> items_;
    // The PNG writes of each item, the running one first. They run one after another, so a
    // replacement always lands after the first write and is never overwritten by it.
    QHash<QUuid, QList<Write>> writes_;
    // Added items whose PNG has not been written yet: in items(), not yet in the saved index.
    QSet<QUuid> neverWritten_;
    // Who waits for an added item to be stored: first for its picture, then (with the
    // serial of the index write that first names it) for the index.
    QHash<QUuid, QList<Stored>> storedWaiters_;
    QList<std::pair<quint64, QUuid>> awaitingIndex_;
    bool indexFailing_ = false;
    // Holds of work that is about to change the library (holdQuit()).
    std::shared_ptr<std::atomic<int>> holds_ = std::make_shared<std::atomic<int>>(0);
};
