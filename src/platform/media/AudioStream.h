#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

// The sound of a local media file for playback: the first audio track, decoded in order
// from any position and converted to interleaved signed 16-bit samples at a fixed rate and
// channel count. Blocking and not thread-safe: one thread at a time.
class AudioStream {
public:
    virtual ~AudioStream() = default;

    // Opens `path` through the file protocol only. Throws MediaError when the file cannot be
    // opened or has no audio track.
    static std::unique_ptr<AudioStream> open(const QString& path, int sampleRate, int channels);

    virtual int sampleRate() const = 0;
    virtual int channels() const = 0;

    // Goes to `seconds` (from the file's start); the next read begins there.
    virtual void seek(double seconds) = 0;
    // Appends up to `frames` sample frames (each `channels` samples) to `out`; fewer at the
    // end of the track, none after it. Broken packets are skipped.
    virtual int read(std::vector<int16_t>& out, int frames) = 0;
};
