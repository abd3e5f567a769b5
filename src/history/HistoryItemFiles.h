#pragma once

#include "history/HistoryItem.h"

#include <QList>
#include <QString>
#include <QStringList>

// Which files of the library folder belong to an item, and their disposal. An item owns
// its file, its source file, and every file named "<stem>.<anything>" after the stem of
// either (cursor track, Studio project, camera video, cleaned voice, segment files), unless
// another item claims the name through a stem at least as long, or it is another item's own
// file. Names come from the folder listing only, so nothing outside the folder is touched.
namespace HistoryItemFiles {

// The name without its last extension ("rec.mp4" → "rec"; "rec" → "rec").
QString stem(const QString& fileName);

// What the other items of the library claim: their file names and stems.
struct Claims {
    QStringList names;
    QStringList stems;
};
Claims claimsOf(const QList<HistoryItem>& items);

// The names among `folderNames` that belong to `item`, given what the others claim.
QStringList belongingTo(const HistoryItem& item, const QStringList& folderNames,
                        const Claims& others);

// The plain files now in `directory` (the index and hidden temporary files excluded).
QStringList listFolder(const QString& directory);

// Moves each file to the desktop trash; gives back those that exist but could not be moved.
QStringList moveToTrash(const QStringList& paths);
// Deletes each file for good; failures are ignored.
void removeForGood(const QStringList& paths);

} // namespace HistoryItemFiles
