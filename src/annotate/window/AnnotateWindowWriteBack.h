#pragma once

#include "core/ScreenImage.h"

#include <QString>
#include <QUuid>

class HistoryStore;
struct HistoryItem;

// How an editor hands its image back to the library item it was opened on. The item's
// image file is rewritten, and the image the item had before its first edit is kept beside
// it, so that an edit made without any prompt can still be undone later.
//
// The kept original is "<file name without extension>.original.png" in the library folder,
// named in the item's `sourceFileName` (the library deletes it with the item). It is written
// once, exclusively: later edits never replace it.
namespace AnnotateWindowWriteBack {

// The kept original's file name for an item whose image file is `fileName`.
QString originalFileName(const QString& fileName);
// The path of the item's kept original, or empty when it has none.
QString originalPath(const HistoryStore& store, const HistoryItem& item);

// Writes `image` over the item `id`, after keeping `original` (the image the editor was
// opened with) unless the item already has a kept original. Returns at once; the PNG work
// runs on workers and finishes even when the editor has gone. A deleted item is skipped.
void write(HistoryStore& store, const QUuid& id, const ScreenImage& image,
           const ScreenImage& original);

} // namespace AnnotateWindowWriteBack
