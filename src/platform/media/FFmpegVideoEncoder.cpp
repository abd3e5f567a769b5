/*
 * Sets up an H.264 or HEVC encoder with its output stream, converts pictures to the encoder's
 * format and turns frames into packets. A caller constructs it before writing the container's
 * header, then calls convert() to fill the one reused picture, and encode() to send that picture
 * and pass on the packets that are ready. Packets may lag behind frames, so the last step is
 * encode() with a null frame, which drains the encoder.
 */
#include "platform/media/FFmpegVideoEncoder.h"

#include "platform/media/MediaError.h"

extern "C" {
#include <libavutil/opt.h>
}

namespace FFmpeg {

VideoEncoder::VideoEncoder(AVFormatContext* output, const VideoEncoding& encoding)
    : packet_(makePacket()) {
    const QString label = encoding.hevc ? QStringLiteral("HEVC") : QStringLiteral("H.264");
    const AVCodec* codec = avcodec_find_encoder_by_name(encoding.hevc ? "libx265" : "libx264");
    if (!codec)
        throw MediaError(encoding.unavailableText.isEmpty()
                             ? QStringLiteral("The %1 encoder is not available").arg(label)
                             : encoding.unavailableText);
    codec_.reset(avcodec_alloc_context3(codec));
    if (!codec_)
        throw MediaError(QStringLiteral("Out of memory"));
    AVCodecContext* c = codec_.get();
    c->width = encoding.size.width();
    c->height = encoding.size.height();
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->time_base = encoding.timeBase;
    c->framerate = encoding.frameRate;
    c->colorspace = AVCOL_SPC_BT709;
    c->color_primaries = AVCOL_PRI_BT709;
    c->color_trc = AVCOL_TRC_BT709;
    c->color_range = AVCOL_RANGE_MPEG;
    c->thread_count = 0;
    if (encoding.bitRate)
        c->bit_rate = *encoding.bitRate;
    if (encoding.keyFrameInterval)
        c->gop_size = std::max(1, *encoding.keyFrameInterval);
    if (!encoding.reorder)
        c->max_b_frames = 0;
    // Containers such as MP4 keep the parameter sets in their header rather than in the packets.
    // The encoder must know this before it is opened.
    if (output->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    // A bit rate takes precedence: with both given, crf is ignored.
    if (encoding.crf && !encoding.bitRate)
        av_dict_set_int(&options, "crf", *encoding.crf, 0);
    if (encoding.preset)
        av_dict_set(&options, "preset", encoding.preset, 0);
    if (encoding.tune)
        av_dict_set(&options, "tune", encoding.tune, 0);
    if (encoding.hevc) {
        // The 'hvc1' tag (parameter sets in the sample description) is the one every player
        // opens; the default 'hev1' is refused by some.
        c->codec_tag = MKTAG('h', 'v', 'c', '1');
        av_dict_set(&options, "x265-params", "log-level=error", 0);
    } else if (encoding.profile) {
        av_dict_set(&options, "profile", encoding.profile, 0);
    }
    const int rc = avcodec_open2(c, codec, &options);
    // avcodec_open2() leaves the options it did not use in the dictionary, so it is freed before
    // the throw as well.
    av_dict_free(&options);
    if (rc < 0)
        throw MediaError(encoding.refusedText.isEmpty()
                             ? QStringLiteral("Could not start the %1 encoder").arg(label)
                             : encoding.refusedText);

    stream_ = avformat_new_stream(output, nullptr);
    if (!stream_)
        throw MediaError(QStringLiteral("Out of memory"));
    // Must follow the opening, which produces the parameter sets that are copied into the stream
    // here.
    check(avcodec_parameters_from_context(stream_->codecpar, c), "Encoder setup failed");
    stream_->time_base = c->time_base;

    picture_ = makeFrame();
    picture_->format = AV_PIX_FMT_YUV420P;
    picture_->width = c->width;
    picture_->height = c->height;
    check(av_frame_get_buffer(picture_.get(), 0), "Out of memory");
    converter_ = std::make_unique<PictureConverter>(encoding.size);
}

VideoEncoder::~VideoEncoder() = default;

void VideoEncoder::convert(const AVFrame* frame) {
    // The encoder may still hold references to the picture sent earlier, for reordering or
    // lookahead. This gives the picture buffers of its own when they are shared, so overwriting
    // them cannot change a queued frame.
    check(av_frame_make_writable(picture_.get()), "Out of memory");
    converter_->convert(frame, picture_.get());
}

void VideoEncoder::convert(const QImage& image) {
    // On little-endian machines both 32-bit formats lie in memory as blue, green, red, alpha,
    // which is FFmpeg's BGRA. Other formats are converted first.
    const QImage bgra =
        image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32
            ? image
            : image.convertToFormat(QImage::Format_ARGB32);
    // The image's pixels as a frame, without a copy.
    auto frame = makeFrame();
    frame->format = AV_PIX_FMT_BGRA;
    frame->width = bgra.width();
    frame->height = bgra.height();
    // The frame borrows the pixels and owns no buffer, so bgra has to outlive the conversion. The
    // cast only satisfies the pointer type.
    frame->data[0] = const_cast<uint8_t*>(bgra.constBits());
    frame->linesize[0] = static_cast<int>(bgra.bytesPerLine());
    convert(frame.get());
    frame->data[0] = nullptr;
}

void VideoEncoder::encode(const AVFrame* frame, const std::function<void(AVPacket*)>& write) {
    check(avcodec_send_frame(codec_.get(), frame), "Encoding failed");
    while (true) {
        const int rc = avcodec_receive_packet(codec_.get(), packet_.get());
        // EAGAIN means the encoder wants another frame first, and EOF that the drain is complete;
        // neither is an error.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return;
        check(rc, "Encoding failed");
        write(packet_.get());
        // Harmless when `write` has already passed the packet's reference on, as the packet is
        // then blank.
        av_packet_unref(packet_.get());
    }
}

} // namespace FFmpeg
