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
    if (!QFile::exists(path_))
        return {};
    const auto bytes = FileUtil::readRegularFile(path_, kMaxFileBytes);
    if (!bytes) {
        damaged_ = true;
        return {};
    }
    Decoded decoded = decode(*bytes);
    damaged_ = !decoded.complete;
    return decoded.items;
}

bool HistoryIndexFile::write(const QList<HistoryItem>& items, QString* error) {
    if (damaged_ && keepDamagedFile())
        damaged_ = false;
    return FileUtil::writeAtomically(path_, encode(items), error, 0600);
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

namespace {

// One entry's object, or none when it does not parse. An entry with a byte that is not UTF-8
// is read again with that byte replaced, so that one bad byte costs one character.
std::optional<HistoryItem> entryFrom(const QByteArray& slice) {
    QJsonParseError error;
    QJsonDocument doc = QJsonDocument::fromJson(slice, &error);
    if (error.error != QJsonParseError::NoError)
        doc = QJsonDocument::fromJson(QString::fromUtf8(slice).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return HistoryItem::fromJson(doc.object());
}

// Reads a damaged index entry by entry: the objects of the top-level array are found by
// counting brackets outside strings (never recursing, whatever the nesting), and each is
// parsed on its own. A missing end, garbage after it, or one bad entry cost only what they
// touch.
HistoryIndexFile::Decoded salvage(const QByteArray& bytes) {
    HistoryIndexFile::Decoded result;
    result.complete = false;
    const qsizetype n = bytes.size();
    qsizetype i = bytes.indexOf('[');
    if (i < 0)
        return result;
    qint64 depth = 1; // inside the top-level array
    qsizetype entryStart = -1;
    bool inString = false;
    for (++i; i < n && depth > 0; ++i) {
        const char c = bytes[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '{':
        case '[':
            if (depth == 1 && c == '{')
                entryStart = i;
            ++depth;
            break;
        case '}':
        case ']':
            --depth;
            if (depth == 1 && entryStart >= 0) {
                if (auto item = entryFrom(bytes.mid(entryStart, i + 1 - entryStart)))
                    result.items.append(std::move(*item));
                entryStart = -1;
            }
            break;
        default:
            break;
        }
    }
    return result;
}

} // namespace

HistoryIndexFile::Decoded HistoryIndexFile::decode(const QByteArray& bytes) {
    Decoded result;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return salvage(bytes);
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
