#pragma once

#include "platform/media/StopCheck.h"
#include "platform/media/VoiceFilter.h"

#include <QFuture>
#include <QString>
#include <optional>
#include <vector>

// Cleaned copies of a recording's audio tracks, beside it: low rumble cut, the speech band
// lifted a little, noise between phrases pushed down by an expander whose threshold follows
// the track's own noise floor, and the level evened out by a compressor whose make-up gain
// keeps the voice as loud as it was. The composition plays them in place of the recorded
// tracks when the project's cleanVoice is on.
namespace VoiceCleanup {

// The cleaned file of audio track `track` (from 0) of the video: the video's path with its
// last extension replaced by "clean-<track>.m4a" (a.b.mov gives a.b.clean-0.m4a).
QString cleanedFile(const QString& videoPath, int track);

// The cleaned file of a track when it may stand in for the track: it reads as sound whose
// length is within 0.1 s of `trackSeconds`. A missing, empty, broken or cut-short file gives
// none, and the recorded track plays instead.
std::optional<QString> usableCleanedFile(const QString& videoPath, int track, double trackSeconds);

// Whether a cleaned file of `cleanedSeconds` may stand in for a track of `trackSeconds`:
// within 0.1 s of it.
bool cleanedLengthFits(double cleanedSeconds, double trackSeconds);

// Pass one's measures of a track from the levels (dB) of its 50 ms blocks: the noise floor
// (15th percentile; -60 dB without blocks) and the speech level (90th percentile).
double noiseFloor(const std::vector<double>& levels);
double speechLevel(const std::vector<double>& levels);

// The chain for a track with `channels` channels whose block levels are `levels`: the
// expander's threshold is min(floor + 8, -20) dB, and the make-up gain is what the
// compressor takes off at the speech level, so the voice keeps its level. Written as mono
// 128 kb/s for one channel, else stereo 192 kb/s.
VoiceFilter::Settings settingsFor(const std::vector<double>& levels, int channels);

// Makes, or reuses when usable, the cleaned file of every audio track of the recording, and
// returns their paths in track order (empty without audio tracks). A track's file is
// replaced only after its whole render; a failure or a stop throws (a stop as "Voice clean-up
// failed."), leaving the files of earlier tracks for the next run. Blocking.
std::vector<QString> process(const QString& videoPath, const StopCheck& stop = {});
// process() on a worker thread; cancelling the future stops it.
QFuture<std::vector<QString>> processAsync(const QString& videoPath);

} // namespace VoiceCleanup
