#pragma once

// Shared helpers of the FFmpeg backends. Only src/platform's FFmpeg backends include this header.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <QImage>
#include <QString>
#include <memory>

namespace FFmpeg {

class PictureBuffers;

// Closes an input of openInput() and the file it reads.
void closeInput(AVFormatContext* c);
struct FormatInputDeleter {
    void operator()(AVFormatContext* c) const { closeInput(c); }
};
struct CodecContextDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using InputPtr = std::unique_ptr<AVFormatContext, FormatInputDeleter>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

FramePtr makeFrame();
PacketPtr makePacket();

// Keeps FFmpeg's log to errors only (once per process).
void quietLogging();

// The text of an FFmpeg error code.
QString errorText(int code);

// Throws MediaError "<what>: <FFmpeg's text>" when `code` is negative; returns it otherwise.
int check(int code, const char* what);

// Opens a local file for reading: a regular file only (opened without blocking, so that a
// FIFO or device is refused at once, and read through that one descriptor, so that nothing
// swapped in after the check is read), and only the container demuxers a screen recorder
// deals in, so no path can make FFmpeg reach another protocol or a playlist format. Throws
// MediaError.
InputPtr openInput(const QString& path);

// A decoder for stream `index` of `input`, opened with `threads` threads (0: as many as
// suit the machine).
CodecPtr openDecoder(AVFormatContext* input, int index, int threads = 0);

// Clockwise rotation (0, 90, 180 or 270) that shows the stream upright, from its display
// matrix.
int displayRotation(const AVStream* stream);
// Stores a clockwise display rotation on an output stream (before the header is written).
void setDisplayRotation(AVStream* stream, int clockwiseDegrees);

// Creates `path` empty and owner-only (whatever was there is replaced), so that the file a
// muxer then writes into is never readable by others. Throws MediaError with the reason.
void createPrivateFile(const QString& path);

// Opens the output file of a muxer through the `file` protocol. Throws MediaError.
void openOutputFile(AVFormatContext* output, const QString& path);

// A muxer context for `formatName` ("mp4", "gif") writing to `path`. Throws MediaError.
struct OutputDeleter {
    void operator()(AVFormatContext* c) const;
};
using OutputPtr = std::unique_ptr<AVFormatContext, OutputDeleter>;
OutputPtr makeOutput(const char* formatName, const QString& path);

// Whether two decoded frames hold the same picture: the same size, layout and colours, and
// every byte of every row equal (what a still stretch of a screen recording decodes to).
bool samePicture(const AVFrame* a, const AVFrame* b);

// Copies a BGRA frame of the given size into an ARGB32 QImage.
QImage imageFromBgra(const AVFrame* frame);

// The frame scaled by `scaler` (made for this frame and a 32-bit BGRA output of `size`) into
// an image of `format` (ARGB32 or RGB32), one of `buffers` when given. Throws MediaError
// "Out of memory".
QImage scaledImage(SwsContext* scaler, const AVFrame* frame, QSize size, QImage::Format format,
                   PictureBuffers* buffers = nullptr);

} // namespace FFmpeg
