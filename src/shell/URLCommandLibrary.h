#pragma once

#include "core/Replies.h"
#include "history/HistoryItem.h"
#include "recording/core/MediaImport.h"

#include <QFuture>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

class HistoryStore;
class Navigator;
class QuickAccessManager;
class RecordingController;

// The URL commands that reach the capture library and the floating images: "search",
// "add-quick-access-overlay" and "pin". Called on the GUI thread; files are read and the
// library searched on workers. The futures finish once the command's work is done; the
// services handed in must outlive them.
namespace URLCommandLibrary {

inline constexpr int kMaxResults = 50;

// Answers {"status": "ok", "results": […]}: the items of `store` that hold every word of
// `query`, newest first, at most kMaxResults.
QFuture<void> search(Replies& replies, const HistoryStore& store, const QString& query,
                     RequestToken token);
// The results of a search of `items` (newest first) whose files lie in `folder`. Pure;
// runs on any thread.
QJsonArray searchResults(const QList<HistoryItem>& items, const QString& query,
                         const QString& folder);

// A video or GIF is imported as a recording by `recording`; another image is added to
// `store` as "imported" and shown as a quick-access card once it is stored. The request is
// answered with the library file (the media file), or an error when the file cannot be read
// or the library could not store it (no card then).
QFuture<void> addToQuickAccess(Replies& replies, QuickAccessManager& cards, HistoryStore& store,
                               RecordingController& recording, const QString& path,
                               RequestToken token = {});
// Pins the image of the file on screen and answers with its path; an unreadable file is
// answered with an error.
QFuture<void> pin(Replies& replies, Navigator& navigator, const QString& path,
                  RequestToken token = {});

// The answer to a request whose file could not be imported or opened: the message the HUD
// showed, the file, and what went wrong when that is more than the file's name.
QJsonObject failureAnswer(const ImportFailure& failure, const QString& path);

// Whether the file's extension names a movie, a GIF or a sound file.
bool isMedia(const QString& path);

} // namespace URLCommandLibrary
