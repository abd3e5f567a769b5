#include "history/HistoryIndexWriter.h"


HistoryIndexWriter::HistoryIndexWriter(QString path)
    : file_(std::move(path)) {
    pool_.setMaxThreadCount(1);
}

HistoryIndexWriter::~HistoryIndexWriter() {
    waitForDone();
}

void HistoryIndexWriter::schedule(QList<HistoryItem> items) {
    QMutexLocker lock(&mutex_);
    pending_ = std::move(items);
    if (running_)
        return; // the running drain picks it up
    running_ = true;
    pool_.start([this] { drain(); });
}

void HistoryIndexWriter::drain() {
    QMutexLocker lock(&mutex_);
    while (pending_) {
        const QList<HistoryItem> items = std::move(*pending_);
        pending_.reset();
        lock.unlock();
        if (!file_.write(items))
            qWarning("Could not write the library index %s", qPrintable(file_.path()));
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
