#include "history/HistoryStore.h"

#include "core/AppPaths.h"
#include "core/settings/LibraryPrefs.h"
#include "export/ImageExport.h"
#include "history/HistoryItemFiles.h"
#include "util/BoundedImage.h"
#include "util/FileUtil.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <QtConcurrent>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kSecondsPerDay = 86400;

double finiteScale(double scale) {
    return std::isfinite(scale) && scale > 0 ? scale : 1.0;
}

} // namespace

QString HistoryStore::defaultDirectory() {
    return AppPaths::applicationSupport() + QStringLiteral("/History");
}

HistoryStore::HistoryStore(QString directory, const Defaults& defaults, QObject* parent)
    : QObject(parent)
    , directory_(std::move(directory))
    , defaults_(defaults)
    , index_(directory_ + "/index.json", [this](quint64 serial,
                                                const std::optional<QString>& failure) {
        // From the writing thread: handled on the store's.
        QMetaObject::invokeMethod(
            this, [this, serial, failure] { indexWritten(serial, failure); }, Qt::QueuedConnection);
    }) {
    AppPaths::ensurePrivateFolder(directory_);
    items_ = index_.read();
    repairedAtLoad_ = index_.readFoundDamage();
    if (adoptUnclaimedPictures())
        save();
    prune();
    // The last change must reach the disk before the process ends.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                [this] { finishWritesForQuit(); });
}

std::shared_ptr<void> HistoryStore::holdQuit() {
    ++*holds_;
    return std::shared_ptr<void>(nullptr, [holds = holds_](void*) { --*holds; });
}

void HistoryStore::finishWritesForQuit() {
    // The event loop has ended; the writes finish on the GUI thread in steps, so events are
    // still handled here until every picture and write-back has landed (or time is up).
    QElapsedTimer waited;
    waited.start();
    while ((*holds_ > 0 || !writes_.isEmpty()) && waited.elapsed() < kQuitWaitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    waitForIndexWrites();
}

bool HistoryStore::adoptUnclaimedPictures() {
    static const QRegularExpression idName(
        QStringLiteral("\\A[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.png\\z"));
    QSet<QString> claimed;
    for (const HistoryItem& item : std::as_const(items_)) {
        claimed.insert(item.fileName);
        if (item.sourceFileName)
            claimed.insert(*item.sourceFileName);
    }
    QList<HistoryItem> adopted;
    const QStringList names = QDir(directory_).entryList({QStringLiteral("*.png")}, QDir::Files);
    for (const QString& name : names) {
        if (claimed.contains(name) || !idName.match(name).hasMatch())
            continue;
        const QString path = directory_ + u'/' + name;
        const auto bytes = BoundedImage::readRegularFile(path);
        // Complete means the PNG ends with its IEND chunk and decodes.
        const bool ended = bytes && bytes->endsWith(QByteArray("IEND\xae\x42\x60\x82", 8));
        const auto image = ended ? ImageExport::load(*bytes) : std::nullopt;
        if (!image) {
            QFile::remove(path);
            continue;
        }
        HistoryItem item;
        item.id = QUuid::fromString(name.left(36));
        item.date = QDateTime::fromSecsSinceEpoch(QFileInfo(path).lastModified().toSecsSinceEpoch(),
                                                  Qt::UTC);
        item.kind = CaptureKind::imported; // what it was is not recorded anywhere
        item.fileName = name;
        item.pixelWidth = image->image.width();
        item.pixelHeight = image->image.height();
        item.scale = finiteScale(image->scale);
        adopted.append(item);
    }
    if (adopted.isEmpty())
        return false;
    // Each goes before the first entry older than it; the order of the others stays.
    for (const HistoryItem& item : std::as_const(adopted)) {
        const auto at = std::find_if(items_.begin(), items_.end(), [&](const HistoryItem& other) {
            return other.date < item.date;
        });
        items_.insert(at, item);
    }
    return true;
}

QString HistoryStore::filePath(const QString& name) const {
    if (!HistoryItem::isPlainFileName(name))
        return {};
    return directory_ + "/" + name;
}

qsizetype HistoryStore::indexOf(const QUuid& id) const {
    for (qsizetype i = 0; i < items_.size(); ++i) {
        if (items_[i].id == id)
            return i;
    }
    return -1;
}

quint64 HistoryStore::save() {
    Q_ASSERT(QThread::currentThread() == thread());
    // An item enters the saved index only once its picture is complete on disk: a process
    // killed in between must not leave a record naming a file that never came to exist.
    if (neverWritten_.isEmpty())
        return index_.schedule(items_);
    QList<HistoryItem> complete = items_;
    complete.removeIf([this](const HistoryItem& item) { return neverWritten_.contains(item.id); });
    return index_.schedule(std::move(complete));
}

void HistoryStore::indexWritten(quint64 serial, const std::optional<QString>& failure) {
    if (failure && !indexFailing_)
        Q_EMIT indexWriteFailed(*failure);
    indexFailing_ = failure.has_value();
    QList<QUuid> settled;
    awaitingIndex_.removeIf([&](const std::pair<quint64, QUuid>& waiting) {
        if (waiting.first > serial)
            return false;
        settled.append(waiting.second);
        return true;
    });
    bool removed = false;
    for (const QUuid& id : std::as_const(settled)) {
        // An index that does not name an awaited item leaves it unstored: it goes again, with
        // its picture, rather than stay in memory only while its caller says it failed. (A
        // capture nobody awaits stays: its picture is taken in again at the next launch.)
        const bool awaited = storedWaiters_.contains(id);
        if (const qsizetype i = failure && awaited ? indexOf(id) : -1; i >= 0) {
            QFile::remove(filePath(items_[i]));
            items_.removeAt(i);
            removed = true;
        }
        settleStored(id, failure);
    }
    if (removed)
        changed();
}

void HistoryStore::settleStored(const QUuid& id, const std::optional<QString>& failure) {
    for (const Stored& promise : storedWaiters_.take(id)) {
        promise->addResult(failure);
        promise->finish();
    }
}

QFuture<std::optional<QString>> HistoryStore::whenStored(const QUuid& id) {
    const bool awaited =
        neverWritten_.contains(id) ||
        std::any_of(awaitingIndex_.begin(), awaitingIndex_.end(),
                    [&](const std::pair<quint64, QUuid>& waiting) { return waiting.second == id; });
    if (!awaited) {
        const std::optional<QString> failure =
            indexOf(id) >= 0 ? std::nullopt
                             : std::optional<QString>(QStringLiteral("Not in the library"));
        return QtFuture::makeReadyFuture(failure);
    }
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    storedWaiters_[id].append(promise);
    return promise->future();
}

void HistoryStore::changed() {
    save();
    Q_EMIT itemsChanged();
}

HistoryItem HistoryStore::add(const ScreenImage& image, CaptureKind kind) {
    return add(image, kind, ImageExport::pngAsync(image));
}

HistoryItem HistoryStore::add(const ScreenImage& image, CaptureKind kind, const EncodedPng& png) {
    HistoryItem item;
    item.id = QUuid::createUuid();
    // The index keeps whole seconds; the record in memory matches it.
    item.date = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    item.kind = kind;
    item.fileName = item.id.toString(QUuid::WithoutBraces).toUpper() + ".png";
    item.pixelWidth = image.image.width();
    item.pixelHeight = image.image.height();
    item.scale = finiteScale(image.scale);

    // The item is in place before the write starts: a write that fails at once may report
    // back before writeImage() returns.
    items_.prepend(item);
    neverWritten_.insert(item.id);
    changed();
    writeImage(item.id, {filePath(item.fileName), image, false, png});
    return item;
}

void HistoryStore::insert(const HistoryItem& item) {
    HistoryItem copy = item;
    copy.scale = finiteScale(copy.scale);
    if (copy.duration && !std::isfinite(*copy.duration))
        copy.duration.reset();
    items_.prepend(copy);
    changed();
}

std::optional<HistoryItem> HistoryStore::item(const QUuid& id) const {
    const qsizetype i = indexOf(id);
    if (i < 0)
        return std::nullopt;
    return items_[i];
}

void HistoryStore::update(const QUuid& id, const std::function<void(HistoryItem&)>& change) {
    const qsizetype i = indexOf(id);
    if (i < 0)
        return;
    change(items_[i]);
    changed();
}

void HistoryStore::setOCRText(const QString& text, const QUuid& id) {
    update(id, [&](HistoryItem& item) {
        item.ocrText = text;
        item.indexed = true;
    });
}

void HistoryStore::replaceImage(const HistoryItem& item, const ScreenImage& image) {
    const QString path = filePath(item.fileName);
    if (path.isEmpty() || indexOf(item.id) < 0)
        return;
    writeImage(item.id, {path, image, true});
}

void HistoryStore::writeImage(const QUuid& id, const Write& write) {
    QList<Write>& queue = writes_[id];
    queue.append(write);
    if (queue.size() == 1)
        startWrite(id);
}

void HistoryStore::startWrite(const QUuid& id) {
    const Write& write = writes_[id].first();
    // PNG bytes recording 72 × scale dots per inch, so that a reader recovers the scale.
    const EncodedPng png = write.png ? *write.png : ImageExport::pngAsync(write.image);
    png.future()
        .then(QtFuture::Launch::Async,
              [path = write.path](const std::optional<QByteArray>& bytes) {
                  return writeBytes(path, bytes);
              })
        .then(this, [this, id](const WriteOutcome& outcome) { finishWrite(id, outcome); });
}

HistoryStore::WriteOutcome HistoryStore::writeBytes(const QString& path,
                                                    const std::optional<QByteArray>& bytes) {
    if (!bytes)
        return {false, QStringLiteral("Could not encode image")};
    WriteOutcome outcome;
    outcome.ok = FileUtil::writeAtomically(path, *bytes, &outcome.error, 0600);
    return outcome;
}

void HistoryStore::finishWrite(const QUuid& id, const WriteOutcome& outcome) {
    QList<Write>& queue = writes_[id];
    const Write done = queue.takeFirst();
    const bool more = !queue.isEmpty();
    if (more)
        startWrite(id);
    else
        writes_.remove(id);

    const qsizetype i = indexOf(id);
    if (i < 0) {
        // Deleted while the PNG was being written: the write brought the file back.
        if (outcome.ok)
            QFile::remove(done.path);
        if (!more && neverWritten_.remove(id))
            settleStored(id, QStringLiteral("Removed from the library"));
        return;
    }
    if (!outcome.ok) {
        // An item whose file never came to exist is not a capture: take it out, unless a
        // later write of the same item may still produce the file.
        if (neverWritten_.contains(id) && !more) {
            neverWritten_.remove(id);
            items_.removeAt(i);
            changed();
            settleStored(id, outcome.error);
        } else if (done.replacing) {
            Q_EMIT itemsChanged();
        }
        Q_EMIT imageWriteFailed(id, outcome.error);
        return;
    }
    if (neverWritten_.remove(id)) {
        // The picture is on disk: the item may enter the saved index.
        awaitingIndex_.append({save(), id});
    }
    if (done.replacing) {
        HistoryItem& item = items_[i];
        item.pixelWidth = done.image.image.width();
        item.pixelHeight = done.image.image.height();
        item.scale = finiteScale(done.image.scale);
        item.ocrText.reset();
        item.title.reset();
        item.summary.reset();
        item.indexed.reset();
        changed();
    }
    Q_EMIT imageWritten(id, done.replacing);
}

void HistoryStore::toggleFavorite(const QUuid& id) {
    update(id, [](HistoryItem& item) { item.favorite = !item.isFavorite(); });
}

void HistoryStore::addTag(const QString& tag, const QUuid& id) {
    const QString trimmed = tag.trimmed();
    if (trimmed.isEmpty())
        return;
    update(id, [&](HistoryItem& item) {
        QStringList tags = item.tags.value_or(QStringList());
        if (!tags.contains(trimmed, Qt::CaseInsensitive))
            tags.append(trimmed);
        item.tags = tags;
    });
}

void HistoryStore::removeTag(const QString& tag, const QUuid& id) {
    update(id, [&](HistoryItem& item) {
        QStringList tags = item.tags.value_or(QStringList());
        tags.removeAll(tag);
        item.tags = tags;
    });
}

QStringList HistoryStore::allTags() const {
    QStringList tags;
    QSet<QString> seen;
    for (const HistoryItem& item : items_) {
        for (const QString& tag : item.tags.value_or(QStringList())) {
            if (!seen.contains(tag)) {
                seen.insert(tag);
                tags.append(tag);
            }
        }
    }
    std::sort(tags.begin(), tags.end(), [](const QString& a, const QString& b) {
        return QString::localeAwareCompare(a.toCaseFolded(), b.toCaseFolded()) < 0;
    });
    return tags;
}

QFuture<QStringList> HistoryStore::deleteItem(const HistoryItem& item) {
    QList<HistoryItem> gone;
    for (const HistoryItem& other : std::as_const(items_)) {
        if (other.id == item.id)
            gone.append(other);
    }
    if (gone.isEmpty())
        gone.append(item);
    items_.removeIf([&](const HistoryItem& other) { return other.id == item.id; });
    changed();
    return trashFiles(gone);
}

QFuture<QStringList> HistoryStore::clear() {
    const QList<HistoryItem> gone = items_;
    items_.clear();
    changed();
    return trashFiles(gone);
}

QFuture<QStringList> HistoryStore::trashFiles(const QList<HistoryItem>& gone) {
    // What the remaining items claim is taken now, on the GUI thread; the folder is read and
    // the files moved on a worker.
    return QtConcurrent::run(
        [directory = directory_, gone, claims = HistoryItemFiles::claimsOf(items_)] {
            const QStringList names = HistoryItemFiles::listFolder(directory);
            QStringList paths;
            for (const HistoryItem& item : gone) {
                for (const QString& name : HistoryItemFiles::belongingTo(item, names, claims))
                    paths.append(directory + "/" + name);
            }
            paths.removeDuplicates();
            return HistoryItemFiles::moveToTrash(paths);
        });
}

// The one rule of retention: older than the period, neither a favourite nor tagged.
QList<HistoryItem> HistoryStore::expiredItems(qint64 days) const {
    QList<HistoryItem> expired;
    if (days < 1)
        return expired;
    const QDateTime cutoff = QDateTime::currentDateTimeUtc().addSecs(
        -static_cast<qint64>(static_cast<double>(days) * kSecondsPerDay));
    for (const HistoryItem& item : items_)
        if (item.date < cutoff && !item.isFavorite() && !item.hasTags())
            expired.append(item);
    return expired;
}

qsizetype HistoryStore::expiredCount(qint64 days) const {
    return expiredItems(days).size();
}

void HistoryStore::prune() {
    const QList<HistoryItem> expired =
        expiredItems(LibraryPrefs::historyRetentionDays.value(defaults_));
    if (expired.isEmpty())
        return;
    QSet<QUuid> expiredIds;
    for (const HistoryItem& item : expired)
        expiredIds.insert(item.id);
    items_.removeIf([&](const HistoryItem& item) { return expiredIds.contains(item.id); });
    const HistoryItemFiles::Claims claims = HistoryItemFiles::claimsOf(items_);
    const QStringList names = HistoryItemFiles::listFolder(directory_);
    for (const HistoryItem& item : expired) {
        QStringList paths;
        for (const QString& name : HistoryItemFiles::belongingTo(item, names, claims))
            paths.append(directory_ + "/" + name);
        HistoryItemFiles::removeForGood(paths);
    }
    changed();
}
