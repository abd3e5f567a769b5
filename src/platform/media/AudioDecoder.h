#pragma once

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

} // namespace AudioDecoder
