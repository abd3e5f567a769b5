#pragma once

#include "platform/media/MediaRemux.h"

#include <QList>
#include <QString>
#include <optional>
#include <vector>

// Cuts the raw camera file of a Studio recording to the screen recording's segments, so that
// the camera track "<base>.camera.mp4" runs on the joined screen video's timeline: pauses
// are taken out, and where the camera had no picture yet the track has none. Samples are
// copied, never encoded again.
namespace CameraTrackFile {

// One segment of the screen recording in host seconds; no end: still open at the stop.
struct Segment {
    double start = 0;
    std::optional<double> end;
};

// Where each segment's camera picture comes from in the raw file and where it goes on the
// track. `cameraStart`: host time of the raw file's first frame; `durations`: the measured
// seconds of the segment files, as far as known (a missing one is end − start, with
// `stopHost` for an open end, never below 0); `rawDuration`: the raw file's seconds. A
// piece of 0.01 s or less is left out; the track's position still moves on by the segment.
std::vector<MediaRemux::Piece> pieces(double cameraStart, const QList<Segment>& segments,
                                      const QList<double>& durations, double stopHost,
                                      double rawDuration);

// Writes the camera track `to` (any file there is removed first) from `raw`. A raw file
// without video, or pieces that hold no sample, give no file and no error. Throws the media
// layer's error when the raw file cannot be read or the track cannot be written. Blocks:
// call from a worker.
void align(const QString& raw, double cameraStart, const QList<Segment>& segments,
           const QList<double>& durations, double stopHost, const QString& to);

} // namespace CameraTrackFile
