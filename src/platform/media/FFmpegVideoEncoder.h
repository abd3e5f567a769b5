#pragma once

// The H.264 (libx264) or HEVC (libx265) encoder of a movie being written: the one set-up of
// the codec, its stream in the output and the picture it encodes from. Shared by the screen
// recorder's segment writer and the MPEG-4 output of the exports; only src/platform/media
// includes this header.

#include "platform/media/FFmpegPictureConverter.h"
#include "platform/media/FFmpegSupport.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace FFmpeg {

struct VideoEncoding {
    QSize size; // stored (unrotated) size; must be even
    AVRational timeBase{1, 30};
    AVRational frameRate{30, 1};
    int rotation = 0; // clockwise display rotation (the MPEG-4 output writes it)
    // Quality-based rate control: the constant rate factor; none (and no bit rate): the
    // encoder's default quality.
    std::optional<int> crf;
    // An average bit rate in bits per second instead of a quality.
    std::optional<int64_t> bitRate;
    const char* preset = nullptr;
    const char* tune = nullptr;
    const char* profile = nullptr; // H.264 only
    // The longest run of frames between two key frames; none: the encoder's default.
    std::optional<int> keyFrameInterval;
    bool reorder = true; // false: no B-frames, every frame leaves the encoder at once
    // HEVC (libx265, tagged 'hvc1' so that every player takes it) instead of H.264.
    bool hevc = false;
    // The failures' texts; empty: "The H.264 encoder is not available" and "Could not start
    // the H.264 encoder" (HEVC for HEVC).
    QString unavailableText;
    QString refusedText;
};

class VideoEncoder {
public:
    // Opens the encoder and adds its stream to `output` (whose header is not written yet).
    // Throws MediaError.
    VideoEncoder(AVFormatContext* output, const VideoEncoding& encoding);
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    AVCodecContext* context() const { return codec_.get(); }
    AVStream* stream() const { return stream_; }

    // Converts `frame` (any size and pixel format) into picture(): 4:2:0 at the encoder's
    // size, BT.709, the bands of a picture of the video's size side by side on the
    // converter's threads.
    void convert(const AVFrame* frame);
    // The same for a picture of any format (32-bit RGB is taken as it is, without a copy).
    void convert(const QImage& image);
    // The picture last converted; stays until the next convert(), so it can be sent again.
    AVFrame* picture() const { return picture_.get(); }

    // Sends `frame` (none: the end) and hands every packet that comes out to `write`, in
    // the encoder's time base.
    void encode(const AVFrame* frame, const std::function<void(AVPacket*)>& write);

private:
    CodecPtr codec_;
    AVStream* stream_ = nullptr;
    FramePtr picture_;
    PacketPtr packet_;
    std::unique_ptr<PictureConverter> converter_;
};

} // namespace FFmpeg
