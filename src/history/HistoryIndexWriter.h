#pragma once

#include "history/HistoryIndexFile.h"
#include "history/HistoryItem.h"

#include <QList>
#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>
#include <functional>
#include <optional>

// Writes index.json on a worker thread: with thousands of items encoding and writing the
// whole index takes longer than a frame, and it happens on every change (each recognised
// text while the library is indexed). Each change hands over the whole list, a cheap
// implicitly shared copy. A write in progress finishes and then the newest list is written;
// lists handed over in between are skipped, so the file always ends with the last state and
// a burst of changes costs one or two writes.
class HistoryIndexWriter {
public:
    // Called on the writing thread after each write with the serial of the list written
    // (every list scheduled up to it is then superseded) and the failure, if any.
    using Written = std::function<void(quint64 serial, const std::optional<QString>& failure)>;

    explicit HistoryIndexWriter(QString path, Written written = {});
    // Waits for the last write.
    ~HistoryIndexWriter();
    HistoryIndexWriter(const HistoryIndexWriter&) = delete;
    HistoryIndexWriter& operator=(const HistoryIndexWriter&) = delete;

    // Reads the index; call before the first schedule().
    QList<HistoryItem> read() { return file_.read(); }
    // True when the last read() found the file damaged (until the next write).
    bool readFoundDamage() const { return file_.isDamaged(); }
    const QString& path() const { return file_.path(); }

    // Hands over the newest list; returns its serial (rising from 1).
    quint64 schedule(QList<HistoryItem> items);
    // Blocks until the newest list handed over is on disk (or its write failed).
    void waitForDone();

private:
    void drain();

    HistoryIndexFile file_; // touched by the worker only once writes have begun
    const Written written_;
    QThreadPool pool_;
    QMutex mutex_;
    QWaitCondition idle_;
    std::optional<QList<HistoryItem>> pending_;
    quint64 serial_ = 0; // of the newest list handed over
    bool running_ = false;
};
