#include "history/LibraryIndexer.h"

#include "history/HistoryStore.h"

#include <QTimer>

LibraryIndexer::LibraryIndexer(HistoryStore& store, Sources sources, QObject* parent)
    : QObject(parent)
    , store_(store)
    , sources_(std::move(sources)) {
    connect(&store_, &HistoryStore::imageWritten, this, &LibraryIndexer::onImageWritten);
    connect(&store_, &HistoryStore::imageWriteFailed, this,
            [this](const QUuid& id) { awaitingWrite_.remove(id); });
}

void LibraryIndexer::backfill() {
    for (const HistoryItem& item : store_.items()) {
        if (item.isIndexed() || queue_.contains(item.id))
            continue;
        if (store_.isWritePending(item.id)) {
            awaitingWrite_.insert(item.id);
            continue;
        }
        queue_.append(item.id);
        pump();
    }
}

void LibraryIndexer::enqueue(const QUuid& id) {
    if (store_.isWritePending(id)) {
        awaitingWrite_.insert(id);
        return;
    }
    if (queue_.contains(id))
        return;
    queue_.prepend(id);
    pump();
}

void LibraryIndexer::onImageWritten(const QUuid& id, bool replaced) {
    // A replaced image (crop, redaction, edit) has lost its text and is read again.
    if (replaced && id == current_)
        currentStale_ = true;
    awaitingWrite_.remove(id);
    // Every picture the library writes is read as soon as it is on disk, whoever added it:
    // captures, imported images and annotated images alike.
    const std::optional<HistoryItem> item = store_.item(id);
    if (replaced || (item && !item->isIndexed()))
        enqueue(id);
}

void LibraryIndexer::pump() {
    if (running_ || queue_.isEmpty())
        return;
    running_ = true;
    current_ = queue_.takeFirst();
    currentStale_ = false;
    index(current_);
}

void LibraryIndexer::index(const QUuid& id) {
    const std::optional<HistoryItem> item = store_.item(id);
    const bool media = item && CaptureKinds::isMedia(item->kind);
    const auto& read = media ? sources_.poster : sources_.image;
    if (!item || !sources_.recognize || !read) {
        // Nothing to read with: nothing is marked, so the item stays in the backfill.
        finish(id);
        return;
    }
    if (store_.isWritePending(id)) {
        // Its file is not there yet; the finished write queues it again.
        awaitingWrite_.insert(id);
        finish(id);
        return;
    }
    const QString path =
        store_.filePath(media ? item->sourceFileName.value_or(item->fileName) : item->fileName);
    if (path.isEmpty()) {
        store_.update(id, [](HistoryItem& it) { it.indexed = true; });
        finish(id);
        return;
    }
    read(path)
        .then(this,
              [this, id](const std::optional<QImage>& image) {
                  if (!isCurrentAndFresh(id)) {
                      finish(id);
                  } else if (!image || image->isNull()) {
                      // Missing or unreadable: marked, without text, and not tried again.
                      store_.update(id, [](HistoryItem& it) { it.indexed = true; });
                      finish(id);
                  } else {
                      recognise(id, *image);
                  }
              })
        .onFailed(this, [this, id] { finish(id); });
}

void LibraryIndexer::recognise(const QUuid& id, const QImage& image) {
    sources_.recognize(image)
        .onFailed([] { return QString(); })
        .then(this, [this, id, image](const QString& text) { storeText(id, image, text); });
}

void LibraryIndexer::storeText(const QUuid& id, const QImage& image, const QString& text) {
    if (!isCurrentAndFresh(id)) {
        finish(id);
        return;
    }
    // Text an item already has (from a text capture, say) is kept.
    store_.update(id, [&](HistoryItem& it) {
        if (!it.ocrText || it.ocrText->isEmpty())
            it.ocrText = text;
        it.indexed = true;
    });
    const std::optional<HistoryItem> item = store_.item(id);
    if (!item || item->title || !sources_.titlesEnabled()) {
        finish(id);
        return;
    }
    sources_.title(image, text)
        .onFailed([] { return std::optional<QString>(); })
        .then(this, [this, id](const std::optional<QString>& title) {
            if (title && !title->isEmpty() && isCurrentAndFresh(id))
                store_.update(id, [&](HistoryItem& it) { it.title = *title; });
            finish(id);
        });
}

void LibraryIndexer::finish(const QUuid& id) {
    running_ = false;
    current_ = QUuid();
    Q_EMIT itemFinished(id);
    QTimer::singleShot(kPauseMilliseconds, this, &LibraryIndexer::pump);
}
