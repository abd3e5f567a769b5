#pragma once

#include "platform/media/AudioSource.h"

#include <atomic>
#include <thread>
#include <vector>

struct AVFormatContext;

// AudioSource over libavdevice's PulseAudio input. libavdevice stamps packets on the wall
// clock, which can jump; the host time of a buffer is instead the host time of the first
// packet (its arrival less the latency libavdevice reports) plus the samples delivered since,
// moved forward when buffers keep arriving late after their last sample (samples lost while
// the machine was busy, or a first stamp that was off).
class PulseAudioSource final : public AudioSource {
public:
    // `device`: a PulseAudio source name or one of its special names (@DEFAULT_MONITOR@).
    PulseAudioSource(QString device, int channels);
    ~PulseAudioSource() override;

    void start(BufferHandler onBuffer, FailureHandler onFailure) override;
    void stop() override;
    int channels() const override { return channels_; }

private:
    void run();
    // The packet's samples as interleaved floats; false for a format we do not read.
    bool toFloat(const uint8_t* data, int bytes, std::vector<float>& out) const;

    QString device_;
    int channels_;
    int codec_ = 0; // AVCodecID of the input's samples
    AVFormatContext* input_ = nullptr;
    BufferHandler onBuffer_;
    FailureHandler onFailure_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
};
