#pragma once

#include "platform/media/StopCheck.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// The sound of a local media file, for analysis (speech recognition, voice activity).
// Blocking: call these from a worker thread.
namespace AudioDecoder {

// How long each audio track of the file lasts, in seconds (whole microseconds), in track
// order; empty when there is none. A track whose own length the container does not give
// takes the container's length, or 0 when that is unknown too. Throws MediaError when the
// file cannot be opened.
std::vector<double> trackDurations(const QString& path);

// Receives the decoded sound in order, one piece at a time.
using SampleSink = std::function<void(const int16_t* samples, size_t count)>;

// Decodes every audio track of `path`, mixes them into one mono track at `sampleRate` Hz,
// signed 16-bit, and hands it to `sink` in pieces. Each track is placed at its own start
// time, so tracks that begin later (a microphone added after system audio) line up; their
// sum is clipped to the 16-bit range. Broken packets are skipped. A file without audio gives
// nothing. Throws MediaError when the file cannot be opened, or when a track has packets of
// which none could be decoded.
void decodeMono(const QString& path, int sampleRate, const SampleSink& sink);

// One audio track as its file describes it.
struct TrackInfo {
    QString codec;      // FFmpeg's codec name: "aac", "pcm_f32le", ...
    int sampleRate = 0; // Hz
    int channels = 0;
    double duration = 0; // seconds, as trackDurations() gives it
    int64_t frames = 0;  // sample frames: the duration at the track's rate
};
struct FileInfo {
    QString container; // the demuxer's name: "mov,mp4,m4a,3gp,3g2,mj2", "caf", ...
    std::vector<TrackInfo> tracks;
};
// The container and audio tracks of a local file. Throws MediaError when it cannot be opened.
FileInfo probe(const QString& path);

// Receives decoded sound: `frames` sample frames of `channels` interleaved floats.
using FloatSink = std::function<void(const float* samples, size_t frames, int channels)>;

// Every audio track of `path` mixed into one mono stream of floats at `sampleRate` Hz. Each
// track is placed at its own time on the file's clock (silence fills in before it and in its
// gaps) and the tracks are summed, not averaged. A file without audio gives nothing. Returns
// false when `stop` ended the work early. Throws MediaError as decodeMono() does.
bool decodeMixedFloat(const QString& path, int sampleRate, const FloatSink& sink,
                      const StopCheck& stop = {});

// Audio track `track` (counted among the audio tracks, from 0) at its own rate and channel
// count, as interleaved floats. Returns false when `stop` ended the work early. Throws
// MediaError when the file cannot be read or has no such track.
bool decodeTrackFloat(const QString& path, int track, const FloatSink& sink,
                      const StopCheck& stop = {});

} // namespace AudioDecoder
