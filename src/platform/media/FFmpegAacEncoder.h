#pragma once

// AAC sound for an MPEG-4 file being written: samples of any format, layout and rate are
// converted, queued and encoded in whole encoder frames. Shared by the encoding MP4 writer
// and the remux, which turns sound MPEG-4 cannot hold (PCM) into AAC; only
// src/platform/media includes this header.

#include "platform/media/FFmpegSupport.h"

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

#include <functional>

namespace FFmpeg {

class AacEncoder {
public:
    // Packets in the stream's time base (1 / sample rate), stream index set.
    using Sink = std::function<void(AVPacket*)>;

    // Adds an AAC stream of `sampleRate` (one AAC allows; else 48000) and 1 or 2 `channels`
    // to `output`. Throws MediaError.
    AacEncoder(AVFormatContext* output, int sampleRate, int channels);
    ~AacEncoder();
    AacEncoder(const AacEncoder&) = delete;
    AacEncoder& operator=(const AacEncoder&) = delete;

    AVStream* stream() const { return stream_; }
    // Converts the samples of `frame` and queues them after the ones before; full encoder
    // frames are encoded at once; time stamps count the samples from 0.
    void write(const AVFrame* frame, const Sink& sink);
    // Encodes what is still queued or held back and drains the encoder.
    void finish(const Sink& sink);

    // The nearest rate AAC allows: the rate itself when it is one, else 48000.
    static int rateFor(int sampleRate);

private:
    void encodeQueued(bool final, const Sink& sink);
    void encode(const AVFrame* frame, const Sink& sink);

    CodecPtr encoder_;
    AVStream* stream_ = nullptr;
    SwrContext* swr_ = nullptr;
    AVAudioFifo* fifo_ = nullptr;
    PacketPtr packet_;
    int64_t samples_ = 0;
};

} // namespace FFmpeg
