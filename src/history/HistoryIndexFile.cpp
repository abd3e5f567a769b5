#include "history/HistoryIndexFile.h"

#include "util/FileUtil.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

HistoryIndexFile::HistoryIndexFile(QString path)
    : path_(std::move(path)) {}

QList<HistoryItem> HistoryIndexFile::read() {
    damaged_ = false;
    QFile file(path_);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        damaged_ = true;
        return {};
    }
    Decoded decoded = decode(file.readAll());
    damaged_ = !decoded.complete;
    return decoded.items;
}

bool HistoryIndexFile::write(const QList<HistoryItem>& items) {
    if (damaged_ && keepDamagedFile())
        damaged_ = false;
    return FileUtil::writeAtomically(path_, encode(items), nullptr, 0600);
}

QByteArray HistoryIndexFile::encode(const QList<HistoryItem>& items) {
    QByteArray out;
    out.reserve(items.size() * 256);
    out.append('[');
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i)
            out.append(',');
        items[i].appendJson(out);
    }
    out.append(']');
    return out;
}

HistoryIndexFile::Decoded HistoryIndexFile::decode(const QByteArray& bytes) {
    Decoded result;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) {
        result.complete = false;
        return result;
    }
    const QJsonArray array = doc.array();
    result.items.reserve(array.size());
    for (const QJsonValue& entry : array) {
        std::optional<HistoryItem> item =
            entry.isObject() ? HistoryItem::fromJson(entry.toObject()) : std::nullopt;
        if (item)
            result.items.append(std::move(*item));
        else
            result.complete = false;
    }
    return result;
}

// Renames the damaged file so that its bytes survive the rewrite; a name already taken
// (two failures within a second) gets a number.
bool HistoryIndexFile::keepDamagedFile() {
    if (!QFile::exists(path_))
        return true;
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const QString base = path_ + QStringLiteral(".corrupt-") + stamp;
    for (int n = 1; n < 100; ++n) {
        const QString target = n == 1 ? base : QStringLiteral("%1-%2").arg(base).arg(n);
        if (QFile::exists(target))
            continue;
        if (QFile::rename(path_, target))
            return true;
    }
    return false;
}
