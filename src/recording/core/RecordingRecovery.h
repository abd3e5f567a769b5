#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>
#include <optional>

class HistoryStore;

// Rebuilds recordings that ended without being finished (a crash, a forced quit, a power
// loss) at the next launch.
//
// Segments "<base>.part<N>.mov" in the folder are joined into "<base>.mp4" (in part order;
// part10 after part2). A rebuilt recording longer than 0.3 s loses its raw camera file and,
// with `addToLibrary`, becomes a recording item with the message "Recovered an interrupted
// recording"; a shorter or unreadable one is deleted with every file of it. The cursor
// journal of a rebuilt, joined or adopted recording becomes its "<base>.cursor.json" (unless
// one is there); a journal without a recording is deleted. Beside a playable "<base>.mp4" only the
// leftover segments are deleted. With `addToLibrary`, a "<UUID>.mp4" that no item claims (a
// recording joined but never added) is adopted the same way, and a "<UUID>.gif" beside it,
// which may be half written, is deleted and the message says so ("Its GIF was not
// finished."). With `addToLibrary` (at launch), hidden files an earlier run left half
// written (an import's ".<name>.importing", a replacing write's ".<name>.XXXXXX") go too. A join
// that fails leaves its files for next time.
namespace RecordingRecovery {

// Looks in `folder` (none: the library's folder) and adds to `store`. Resolves on the GUI
// thread to the recordings rebuilt or adopted.
QFuture<QStringList> run(HistoryStore& store, const std::optional<QString>& folder,
                         bool addToLibrary);

} // namespace RecordingRecovery
