#pragma once

// An MPEG-4 file being encoded: H.264 (libx264) or HEVC (libx265) video through the shared
// VideoEncoder and AAC audio, written to a temporary file that replaces the destination on
// finish(). Shared by the movie writer and the transcoder; only src/platform/media includes
// this header.

#include "platform/media/FFmpegAacEncoder.h"
#include "platform/media/FFmpegSupport.h"
#include "platform/media/FFmpegVideoEncoder.h"
#include "platform/media/OutputFile.h"

#include <QSize>
#include <memory>

namespace FFmpeg {

class MP4Output {
public:
    explicit MP4Output(const QString& destination);
    ~MP4Output();
    MP4Output(const MP4Output&) = delete;
    MP4Output& operator=(const MP4Output&) = delete;

    void addVideo(const VideoEncoding& encoding);
    // AAC of `sampleRate` (48000 for a rate AAC does not allow) and 1 or 2 `channels`.
    void addAudio(int sampleRate, int channels);
    // Opens the temporary file and writes the header; call after adding the tracks.
    void begin();

    // Converts `frame` (any size and pixel format) to the encoder's and encodes it at
    // `pts` in the video time base. Timestamps must rise.
    void writeVideo(const AVFrame* frame, int64_t pts);
    void writeVideo(const QImage& image, int64_t pts);
    // Converts the samples of `frame` (any format, layout and rate) and queues them after
    // the ones before; full encoder frames are encoded at once.
    void writeAudio(const AVFrame* frame);
    // Drains the encoders, writes the trailer and moves the file into place.
    void finish();

private:
    void encodeVideo(const AVFrame* frame);
    void writePacket(AVPacket* packet);

    OutputFile file_;
    OutputPtr output_;
    std::unique_ptr<VideoEncoder> video_;
    std::unique_ptr<AacEncoder> audio_;
    bool opened_ = false;
};

} // namespace FFmpeg
