#pragma once

#include "studio/model/StudioFormat.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class StudioFileChooser;
class StudioModel;
class StudioPlayer;

// The Studio window's output actions. Export writes the edited movie (or, when the model
// asks for a GIF, an animated GIF) into the save folder under a new dated name, Save As
// where the user picks, and Copy into the private drag folder and onto the clipboard as a
// file; a movie written to a file gets its captions beside it as SubRip text when the
// project asks for subtitles. Copy Frame puts the frame under the playhead on the clipboard,
// drawn at the project's canvas size. One export at a time per window; every outcome is told
// in the HUD. The rendering, encoding and every file access run on workers. GUI thread.
class StudioExportActions : public QObject {
    Q_OBJECT
public:
    // What the actions ask of the rest of the application; tests replace parts of it.
    struct Services {
        // The date and time an export's name is made from.
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    };
    Services services;

    // The HUD's display times: outcomes, warnings and failures, the progress message (which
    // the outcome replaces).
    static constexpr double kOutcomeSeconds = 1.6;
    static constexpr double kWarningSeconds = 2.5;
    static constexpr double kProgressSeconds = 600;

    // `chooser` asks for Save As destinations; model, player and chooser outlive the actions.
    StudioExportActions(StudioModel& model, StudioPlayer& player, StudioFileChooser& chooser,
                        QObject* parent = nullptr);

    // Export (both false), Save As (`saveAs`) or Copy (`copy`, which wins). Returns once the
    // export is started, or at once when one is already running or Save As is cancelled or
    // refused.
    void exportMovie(bool saveAs, bool copy);
    // Stops the running export, if any: it ends without a file (no reservation, no
    // temporary file, an existing file chosen with Save As as it was) and says nothing. The
    // window's export is stopped so when the application quits.
    void cancelExport();
    // Copies the frame at the playhead; nothing without a movie in the player.
    void copyFrame();

    // Removes what exports cut short by the end of the process left in `folder`: the
    // hidden temporary movies and GIFs and the empty files that reserved their names.
    // Blocks; call on a worker.
    static void sweepLeftovers(const QString& folder);

    // "Studio Recording <date> at <time>" for a movie, "Studio GIF …" for a GIF (C locale,
    // local time), without extension.
    static QString baseName(bool gif, const QDateTime& when);
    // The progress message's detail: "Landscape 16:9  ·  1080p".
    static QString progressDetail(StudioFormat format, qint64 resolution);
    // "Exported in 3s": the seconds rounded to the nearest whole, halves away from zero.
    static QString elapsedTitle(double seconds);
    // The subtitle file beside an export: its path with the extension replaced by "srt".
    static QString subtitlesFileFor(const QString& output);

Q_SIGNALS:
    // An export ended (written, or failed and reported); for tests and tools.
    void exportFinished();
    // A frame copy ended (on the clipboard, or failed and reported).
    void frameCopyFinished();

private:
    // Set to stop the export that runs now; each export gets its own.
    std::shared_ptr<std::atomic<bool>> stop_;
    StudioModel& model_;
    StudioPlayer& player_;
    StudioFileChooser& chooser_;
};
