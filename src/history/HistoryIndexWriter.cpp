/*
 * Queues index writes through one pending slot: schedule() fills it, drain() empties it on the
 * pool's single thread, and waitForDone() sleeps until running_ is false. The mutex guards the
 * slot, the serial and running_.
 */
#include "history/HistoryIndexWriter.h"

HistoryIndexWriter::HistoryIndexWriter(QString path, Written written)
    : file_(std::move(path))
    , written_(std::move(written)) {
    pool_.setMaxThreadCount(1);
}

HistoryIndexWriter::~HistoryIndexWriter() {
    waitForDone();
}

quint64 HistoryIndexWriter::schedule(QList<HistoryItem> items) {
    QMutexLocker lock(&mutex_);
    pending_ = std::move(items);
    const quint64 serial = ++serial_;
    if (running_)
        return serial; // the running drain picks it up
    running_ = true;
    pool_.start([this] { drain(); });
    return serial;
}

void HistoryIndexWriter::drain() {
    QMutexLocker lock(&mutex_);
    while (pending_) {
        const QList<HistoryItem> items = std::move(*pending_);
        // Taken under the same lock as the list, so the number still fits it when schedule()
        // raises serial_ during the write.
        const quint64 serial = serial_;
        pending_.reset();
        // Unlocked for the write and callback, so neither holds up schedule().
        lock.unlock();
        QString error;
        const bool ok = file_.write(items, &error);
        if (!ok)
            qWarning("Could not write the library index %s: %s", qPrintable(file_.path()),
                     qPrintable(error));
        if (written_)
            written_(serial, ok ? std::nullopt : std::optional<QString>(error));
        lock.relock();
    }
    running_ = false;
    idle_.wakeAll();
}

void HistoryIndexWriter::waitForDone() {
    QMutexLocker lock(&mutex_);
    while (running_)
        idle_.wait(&mutex_);
}
