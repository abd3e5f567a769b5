/*
 * Decides which names in a folder listing go with an item, and trashes or deletes files by path.
 * The caller lists the folder, gathers the claims of the remaining items and passes both to
 * belongingTo(), which compares names without touching the disk.
 */
#include "history/HistoryItemFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace HistoryItemFiles {

QString stem(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A dot at index 0 starts no extension: .hidden stays whole, while a.b.mp4 gives a.b.
    return dot > 0 ? fileName.left(dot) : fileName;
}

Claims claimsOf(const QList<HistoryItem>& items) {
    Claims claims;
    for (const HistoryItem& item : items) {
        claims.names.append(item.fileName);
        claims.stems.append(stem(item.fileName));
        if (item.sourceFileName) {
            claims.names.append(*item.sourceFileName);
            claims.stems.append(stem(*item.sourceFileName));
        }
    }
    return claims;
}

namespace {

bool startsWithStem(const QString& name, const QString& stem) {
    // At least one character must follow the dot: rec matches rec.json, but neither rec2.json nor
    // a bare "rec." does.
    return name.size() > stem.size() + 1 && name.startsWith(stem) && name[stem.size()] == u'.';
}

} // namespace

// The claims must leave out the item itself, or its own names and stems would win each tie and
// nothing would be returned.
QStringList belongingTo(const HistoryItem& item, const QStringList& folderNames,
                        const Claims& others) {
    QStringList own = {item.fileName};
    if (item.sourceFileName)
        own.append(*item.sourceFileName);
    QStringList stems;
    for (const QString& name : own)
        stems.append(stem(name));

    QStringList result;
    for (const QString& name : folderNames) {
        if (own.contains(name)) {
            if (!others.names.contains(name))
                result.append(name);
            continue;
        }
        if (others.names.contains(name))
            continue;
        qsizetype longestOwn = -1;
        for (const QString& s : stems) {
            if (startsWithStem(name, s))
                longestOwn = std::max(longestOwn, s.size());
        }
        if (longestOwn < 0)
            continue;
        bool claimedCloser = false;
        for (const QString& s : others.stems) {
            // With own stem rec and another item's rec.cam, the name rec.cam.json matches both; 7
            // is at least 3, so it stays with the other.
            if (s.size() >= longestOwn && startsWithStem(name, s)) {
                claimedCloser = true;
                break;
            }
        }
        if (!claimedCloser)
            result.append(name);
    }
    return result;
}

QStringList listFolder(const QString& directory) {
    QStringList names = QDir(directory).entryList(QDir::Files | QDir::NoDotAndDotDot);
    names.removeAll(QStringLiteral("index.json"));
    return names;
}

QStringList moveToTrash(const QStringList& paths) {
    QStringList failed;
    for (const QString& path : paths) {
        // A file already gone counts as done, not as a failure.
        if (!QFileInfo::exists(path))
            continue;
        if (!QFile::moveToTrash(path))
            failed.append(path);
    }
    return failed;
}

void removeForGood(const QStringList& paths) {
    for (const QString& path : paths)
        QFile::remove(path);
}

} // namespace HistoryItemFiles
