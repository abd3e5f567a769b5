#pragma once

#include "background/BackgroundCaches.h"
#include "platform/media/MediaProbeCache.h"
#include "recording/core/CursorTrack.h"
#include "studio/model/StudioSettings.h"
#include "util/VideoInfo.h"

#include <QDir>
#include <QString>
#include <memory>
#include <optional>

class MediaReader;
class StudioRenderer;

// One run of the Studio self-check: a fixed sequence of check groups over one synthetic
// source movie, its cursor track and a landscape project made from them. Each group prints
// its findings, one line each, and leaves its frames and movies in the folder. The first
// failing step prints "error: " with the reason and ends the run. Runs on a worker thread;
// the one group that needs the GUI thread (the editor model) is handed to it.
//
// The groups live in files by theme: sources, zoom, layout and the first exports here;
// the edited project in StudioCheckEdits.cpp; the camera in StudioCheckCamera.cpp; voice,
// device frame and transcription in StudioCheckVoice.cpp; automatic edits and captions in
// StudioCheckAutoEdits.cpp.
class StudioCheckRun {
public:
    explicit StudioCheckRun(QString folder);
    ~StudioCheckRun();

    // False when a step failed or a finding differs from the expectation printed beside it.
    bool run();

private:
    // Sources, zoom, layout and the first exports.
    void sources();
    void automaticZoom();
    void layout();
    void landscapeFrames();
    void landscapeExport();
    void verticalExport();

    // The legacy project, the edit timeline and the edited project.
    void legacyProject();
    void editTimeline();
    void editedFrames();
    void idleCursor();
    void editedComposition();
    void editedExportResult();

    void camera();

    void voicePresence();
    void voiceCleanup();
    void deviceFrame();
    void silentTranscription();

    void automaticEdits();
    void captionGrouping();

    QString file(const QString& name) const { return dir_.filePath(name); }
    // A renderer of the source (960 × 540, 4 s, 30 fps) with the check's pointer track.
    std::shared_ptr<const StudioRenderer> rendererFor(const StudioSettings& settings,
                                                      bool hasCamera = false) const;
    // The source frame at `t` drawn by `renderer` (with `camera` when given), written to
    // `name`; a frame the renderer gives nothing for is skipped.
    void writeFrame(const StudioRenderer& renderer, double t, const QString& name,
                    MediaReader* camera = nullptr);
    // The picture of `reader` at `t`, premultiplied; throws when it has none.
    static QImage pictureAt(MediaReader& reader, double t, const QString& what);
    void exportTo(std::shared_ptr<const StudioRenderer> renderer, const QString& movie);
    // "(w, h)" of a movie's size, "(0.0, 0.0)" without video.
    static QString sizeText(const std::optional<VideoInfo>& info);
    // The duration of a movie, -1 without video.
    static double durationOf(const std::optional<VideoInfo>& info);
    // Records a finding that differs from its expectation.
    void expect(bool good);

    QDir dir_;
    QString source_;
    std::shared_ptr<const CursorTrack> track_;
    StudioSettings project_;
    std::shared_ptr<const StudioRenderer> landscape_;
    std::unique_ptr<MediaReader> frames_;
    MediaProbeCache probes_;
    // What the renderers' fills draw from: caches of the check's own.
    BackgroundCaches backgrounds_{nullptr};

    // The edited project and what its groups pass on.
    StudioSettings edited_;
    std::shared_ptr<const StudioRenderer> editedRenderer_;
    std::optional<double> editedDuration_;
    QString editedSize_;
    int editedAudioTracks_ = 0;

    bool asExpected_ = true;
};
