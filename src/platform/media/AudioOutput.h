#pragma once

#include <QtGlobal>
#include <memory>

class QIODevice;

// The default sound output, playing 16-bit interleaved samples that it pulls from a device.
// Create, use and destroy it on one thread with an event loop.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // The default output at `sampleRate` and `channels`, with a buffer of `bufferBytes`;
    // none when there is no output device or it does not take that format.
    static std::unique_ptr<AudioOutput> openDefault(int sampleRate, int channels, int bufferBytes);

    // Starts pulling from `source` (open for reading); false when the output failed.
    virtual bool start(QIODevice* source) = 0;
    virtual void stop() = 0;
    // Microseconds of sound played since the last start.
    virtual qint64 playedMicroseconds() const = 0;
};
