#include "shell/URLCommandLibrary.h"

#include "design/Navigator.h"
#include "export/ImageExport.h"
#include "history/HistoryStore.h"
#include "history/LibrarySearch.h"
#include "history/TextFolding.h"
#include "quickaccess/QuickAccessManager.h"
#include "recording/session/RecordingController.h"
#include "shell/URLCommandImages.h"

#include <QApplication>
#include <QFileInfo>
#include <QJsonObject>
#include <QtConcurrent>

namespace URLCommandLibrary {

namespace {

QFuture<std::optional<ScreenImage>> load(const QString& path) {
    return ImageExport::loadAsync(path);
}

QJsonObject result(const HistoryItem& item, const QString& query, const QString& folder) {
    return {
        {"title", item.title.value_or(CaptureKinds::title(item.kind))},
        {"kind", toString(item.kind)},
        {"date", HistoryItem::formatDate(item.date)},
        {"path", folder + u'/' + item.fileName},
        {"snippet", LibrarySearch::snippet(item, query).value_or(QString())},
    };
}

} // namespace

QJsonObject failureAnswer(const ImportFailure& failure, const QString& path) {
    QJsonObject answer{{"status", "error"}, {"message", failure.message}, {"path", path}};
    // The file's name is in the path already; what went wrong while copying is not.
    if (failure.detail != QFileInfo(path).fileName())
        answer.insert("note", failure.detail);
    return answer;
}

QJsonArray searchResults(const QList<HistoryItem>& items, const QString& query,
                         const QString& folder) {
    const QStringList words = TextFolding::words(query);
    QJsonArray results;
    for (const HistoryItem& item : items) {
        if (results.size() == kMaxResults)
            break;
        if (words.isEmpty() || LibrarySearch::containsAll(LibrarySearch::haystack(item), words))
            results.append(result(item, query, folder));
    }
    return results;
}

QFuture<void> search(Replies& replies, const HistoryStore& store, const QString& query,
                     RequestToken token) {
    if (!replies.isPending(token))
        return QtFuture::makeReadyFuture();
    // The items are values: the worker searches a copy while the library goes on changing.
    return QtConcurrent::run([items = store.items(), folder = store.directory(), query] {
               return searchResults(items, query, folder);
           })
        .then(replies.lifetime(),
              [&replies, token](const QJsonArray& results) {
                  return replies.finish({{"status", "ok"}, {"results", results}}, token);
              })
        .unwrap();
}

// Movies and sound go to the media import, as the Studio's import takes them: what plays
// becomes a recording, anything else (a sound file) is "Not a playable video".
bool isMedia(const QString& path) {
    static const QStringList media{"mp4", "mov", "m4v", "gif", "mkv", "webm", "avi", "mp3",
                                   "m4a", "wav", "aac", "ogg", "oga", "opus", "flac"};
    return media.contains(QFileInfo(path).suffix().toLower());
}

QFuture<void> addToQuickAccess(Replies& replies, QuickAccessManager& cards, HistoryStore& store,
                               RecordingController& recording, const QString& path,
                               RequestToken token) {
    if (isMedia(path)) {
        // The import says why it failed in the HUD; the request gets the same message.
        return recording.importMedia(path).then(
            replies.lifetime(),
            [&replies, path, token](const std::optional<ImportFailure>& failure) {
                if (!failure)
                    replies.complete(path, std::nullopt, token);
                else
                    replies.finish(failureAnswer(*failure, path), token);
            });
    }
    return load(path)
        .then(replies.lifetime(),
              [&replies, &cards, &store, token](const std::optional<ScreenImage>& image) {
                  if (!image) {
                      replies.fail(URLCommandImages::kUnreadable, token);
                      return QtFuture::makeReadyFuture();
                  }
                  // The card shows what the library holds: it appears only once the picture
                  // and the index naming it are on disk, and not at all when they could not
                  // be written (a full disk).
                  const HistoryItem item = store.add(*image, CaptureKind::imported);
                  return store.whenStored(item.id).then(
                      replies.lifetime(), [&replies, &cards, &store, token, item,
                                           image = *image](const std::optional<QString>& failure) {
                          if (failure) {
                              replies.fail(*failure, token);
                              return;
                          }
                          cards.present({image, item.id, std::nullopt, std::nullopt});
                          replies.complete(store.filePath(item), std::nullopt, token);
                      });
              })
        .unwrap();
}

QFuture<void> pin(Replies& replies, Navigator& navigator, const QString& path, RequestToken token) {
    return load(path).then(replies.lifetime(), [&replies, &navigator, path,
                                                token](const std::optional<ScreenImage>& image) {
        if (!image) {
            replies.fail(URLCommandImages::kUnreadable, token);
            return;
        }
        navigator.pin(*image);
        replies.complete(path, std::nullopt, token);
    });
}

} // namespace URLCommandLibrary
