#include "annotate/window/AnnotateWindowWriteBack.h"

#include "export/ImageExport.h"
#include "history/CaptureKind.h"
#include "history/HistoryStore.h"
#include "util/FileUtil.h"

#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>

namespace AnnotateWindowWriteBack {

QString originalFileName(const QString& fileName) {
    return QFileInfo(fileName).completeBaseName() + QStringLiteral(".original.png");
}

QString originalPath(const HistoryStore& store, const HistoryItem& item) {
    if (CaptureKinds::isMedia(item.kind) || !item.sourceFileName)
        return {};
    const QString path = store.filePath(*item.sourceFileName);
    return !path.isEmpty() && QFileInfo::exists(path) ? path : QString();
}

void write(HistoryStore& store, const QUuid& id, const ScreenImage& image,
           const ScreenImage& original) {
    const auto item = store.item(id);
    if (!item || CaptureKinds::isMedia(item->kind))
        return;
    if (item->sourceFileName || original.isNull()) {
        store.replaceImage(*item, image);
        return;
    }
    const QString name = originalFileName(item->fileName);
    const QString path = store.filePath(name);
    QtConcurrent::run([path, original] {
        if (path.isEmpty())
            return false;
        if (QFileInfo::exists(path))
            return true; // kept by an earlier edit whose index change was lost
        const auto bytes = ImageExport::data(original, ImageFormat::png, ImageExport::kQuality);
        return bytes && FileUtil::createExclusively(path, *bytes, nullptr, 0600);
    }).then(&store, [&store, id, image, name, hold = store.holdQuit()](bool kept) {
        // The store outlives every editor; the item may have gone meanwhile, and its files
        // with it.
        if (!store.item(id)) {
            if (kept)
                QFile::remove(store.filePath(name));
            return;
        }
        if (kept)
            store.update(id, [&name](HistoryItem& i) { i.sourceFileName = name; });
        // The edit is written even when the original could not be kept.
        store.replaceImage(*store.item(id), image);
    });
}

} // namespace AnnotateWindowWriteBack
