#pragma once

#include "platform/media/Composition.h"
#include "platform/media/MediaReader.h"
#include "recording/core/CursorTrack.h"
#include "studio/model/EditTimeline.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class MediaProbeSource;
class StudioSettings;

// Lays out the edited movie of a recording and its project: the kept and re-timed pieces of
// the screen video and its sound (or the cleaned voice), the camera recording aligned with
// the screen and padded with held frames, click sounds at the edited click times and looped
// background music, with the volumes and music fades of the audio mix. Pure data over the
// files' probed facts: a build opens only files the probe source has not seen, and decodes
// nothing. The frame source and the audio mix read the media later.
namespace StudioComposer {

struct Result {
    Composition composition;
    // None when the composition has no audio track at all.
    std::optional<CompositionAudioMix> audioMix;
    EditTimeline timeline;
    int64_t duration = 0; // ticks: the sum of the inserted pieces after speed changes
    int screenTrackID = 0;
    std::optional<int> cameraTrackID; // none without camera content
    // The recording's picture as shown: upright size and frame rate.
    QSize sourceSize;
    double frameRate = 0;

    double seconds() const { return CompositionTime::seconds(duration); }
};

// Where the click sound comes from; ClickSound::url() in the application.
using ClickFile = std::function<std::optional<QString>()>;

// Builds the composition. `clicks` are the recorded clicks (only their times count);
// `camera` the camera recording beside the video when the caller knows of one. Throws
// RecorderError "This video has no picture to edit." when the recording has no video, and
// the media layer's error when the recording cannot be read. Missing or unreadable camera,
// cleaned voice, click and music files are left out without an error. Blocks: call it off
// the GUI thread.
Result build(const QString& source, const StudioSettings& settings, double sourceDuration,
             const QList<CursorTrack::Click>& clicks, const std::optional<QString>& camera,
             MediaProbeSource& probes, const ClickFile& clickFile = {});

// The same on the application's worker pool.
QFuture<std::shared_ptr<const Result>> buildAsync(QString source, StudioSettings settings,
                                                  double sourceDuration,
                                                  QList<CursorTrack::Click> clicks,
                                                  std::optional<QString> camera,
                                                  std::shared_ptr<MediaProbeSource> probes);

} // namespace StudioComposer
