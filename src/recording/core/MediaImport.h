#pragma once

#include "core/ScreenImage.h"

#include <QUuid>

#include <QFuture>
#include <QString>
#include <functional>
#include <optional>

class HistoryStore;

// What a quick-access card of an imported file or a finished recording shows: its picture
// (the poster or the GIF's first frame, scale 1), its library item and its file in the
// library folder.
struct ImportedMedia {
    ScreenImage image;
    QUuid historyID;
    QString file;
    double duration = 0;
    bool isGIF = false;
    QString source;                   // the MPEG-4 file a GIF was made from; empty: `file`
    std::optional<QString> savedPath; // the copy saved after the recording, when there is one
};

// Why an import failed, as the HUD showed it: its title ("Not a playable video", "Could not
// import") and detail (the file's name, or what went wrong while copying).
struct ImportFailure {
    QString message;
    QString detail;
    bool operator==(const ImportFailure&) const = default;
};

// Brings a video or animated GIF that was not recorded here into the library, as a finished
// recording arrives there. The user's file is never changed: the library gets its own copy
// under a new UUID name. The copy is written under a hidden temporary name in the library
// folder on a worker and renamed when complete, so a half-copied file never carries a name
// the library or the recovery at launch would take up.
//
// A copy always holds what its extension says: a QuickTime, AVI or Matroska movie whose
// name would turn into ".mp4" is remuxed (stream copy) into a real MPEG-4 file; one that
// cannot be remuxed is "Not a playable video". Files are read through the media layer, which
// opens local files of known containers only. GUI thread.
class MediaImport {
public:
    using Present = std::function<void(const ImportedMedia&)>;

    // `present` shows a quick-access card.
    MediaImport(HistoryStore& store, Present present);

    // Copies a video for the Studio: "<UUID>.mov" or ".m4v" for such sources, else a real
    // "<UUID>.mp4"; adds a recording item and shows "Importing…" then "Imported", no card.
    // Resolves on the GUI thread to the copy, or none once the failure has been shown.
    QFuture<std::optional<QString>> importForStudio(const QString& source);

    // Copies a video ("<UUID>.mp4") or GIF ("<UUID>.gif"), adds a recording or gif item and
    // shows its card. Resolves on the GUI thread to none when the item was added, else to the
    // failure it has shown.
    QFuture<std::optional<ImportFailure>> importMedia(const QString& source);

    // What an import says of a source that is not there or is no regular file (a FIFO, a
    // device, a folder), found without opening it.
    static ImportFailure refusal(const QString& source);

private:
    HistoryStore& store_;
    Present present_;
};
