#pragma once

#include "history/HistoryItem.h"

#include <QByteArray>
#include <QList>
#include <QString>

// index.json: a compact JSON array of items, newest first. Reading keeps every entry that
// decodes, so one bad entry never empties the library; a file that did not read whole is
// kept beside the index (as "index.json.corrupt-<UTC time>") before it is first replaced.
class HistoryIndexFile {
public:
    explicit HistoryIndexFile(QString path);
    // The largest index read (some hundred thousand items).
    static constexpr qint64 kMaxFileBytes = 1024LL * 1024 * 1024;

    const QString& path() const { return path_; }

    // The entries that decode, in file order. A missing file gives an empty list and is not
    // damage; an unreadable file, bad JSON or any entry dropped marks the file as damaged.
    QList<HistoryItem> read();
    bool isDamaged() const { return damaged_; }

    // Writes the items atomically (0600). The first write after a damaged read first moves
    // the damaged file aside. False with `error` when the file could not be written; the
    // file then holds what it held before.
    bool write(const QList<HistoryItem>& items, QString* error = nullptr);

    static QByteArray encode(const QList<HistoryItem>& items);
    struct Decoded {
        QList<HistoryItem> items;
        bool complete = true; // false: bad JSON, not an array, or some entry dropped
    };
    static Decoded decode(const QByteArray& bytes);

private:
    bool keepDamagedFile();

    QString path_;
    bool damaged_ = false;
};
