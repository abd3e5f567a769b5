#include "platform/media/FFmpegMP4Output.h"

#include "platform/media/MediaError.h"

extern "C" {
#include <libavutil/opt.h>
}

namespace FFmpeg {

MP4Output::MP4Output(const QString& destination)
    : file_(destination)
    , output_(makeOutput("mp4", file_.temporaryPath()))
    , packet_(makePacket()) {}

MP4Output::~MP4Output() {
    swr_free(&swr_);
    if (fifo_)
        av_audio_fifo_free(fifo_);
}

void MP4Output::addVideo(const VideoEncoding& encoding) {
    const char* name = encoding.hevc ? "libx265" : "libx264";
    const char* label = encoding.hevc ? "HEVC" : "H.264";
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (!codec)
        throw MediaError(QStringLiteral("The %1 encoder is not available").arg(label));
    video_.reset(avcodec_alloc_context3(codec));
    if (!video_)
        throw MediaError(QStringLiteral("Out of memory"));
    video_->width = encoding.size.width();
    video_->height = encoding.size.height();
    video_->pix_fmt = AV_PIX_FMT_YUV420P;
    video_->time_base = encoding.timeBase;
    video_->framerate = encoding.frameRate;
    video_->colorspace = AVCOL_SPC_BT709;
    video_->color_primaries = AVCOL_PRI_BT709;
    video_->color_trc = AVCOL_TRC_BT709;
    video_->color_range = AVCOL_RANGE_MPEG;
    video_->thread_count = 0;
    if (output_->oformat->flags & AVFMT_GLOBALHEADER)
        video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    if (encoding.crf)
        av_dict_set_int(&options, "crf", *encoding.crf, 0);
    if (encoding.preset)
        av_dict_set(&options, "preset", encoding.preset, 0);
    if (encoding.hevc) {
        // The 'hvc1' tag (parameter sets in the sample description) is the one every player
        // opens; the default 'hev1' is refused by some.
        video_->codec_tag = MKTAG('h', 'v', 'c', '1');
        av_dict_set(&options, "x265-params", "log-level=error", 0);
    }
    const int rc = avcodec_open2(video_.get(), codec, &options);
    av_dict_free(&options);
    check(rc,
          encoding.hevc ? "Could not start the HEVC encoder" : "Could not start the H.264 encoder");

    videoStream_ = avformat_new_stream(output_.get(), nullptr);
    if (!videoStream_)
        throw MediaError(QStringLiteral("Out of memory"));
    check(avcodec_parameters_from_context(videoStream_->codecpar, video_.get()),
          "Encoder setup failed");
    videoStream_->time_base = encoding.timeBase;
    setDisplayRotation(videoStream_, encoding.rotation);

    yuv_ = makeFrame();
    yuv_->format = AV_PIX_FMT_YUV420P;
    yuv_->width = video_->width;
    yuv_->height = video_->height;
    check(av_frame_get_buffer(yuv_.get(), 0), "Out of memory");
    converter_ = std::make_unique<PictureConverter>(encoding.size);
}

void MP4Output::addAudio(int sampleRate, int channels) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec)
        throw MediaError(QStringLiteral("The AAC encoder is not available"));
    audio_.reset(avcodec_alloc_context3(codec));
    if (!audio_)
        throw MediaError(QStringLiteral("Out of memory"));
    audio_->sample_fmt = AV_SAMPLE_FMT_FLTP;
    audio_->sample_rate = sampleRate;
    av_channel_layout_default(&audio_->ch_layout, channels);
    audio_->bit_rate = 64000 * channels;
    audio_->time_base = AVRational{1, sampleRate};
    if (output_->oformat->flags & AVFMT_GLOBALHEADER)
        audio_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    check(avcodec_open2(audio_.get(), codec, nullptr), "Could not start the AAC encoder");

    audioStream_ = avformat_new_stream(output_.get(), nullptr);
    if (!audioStream_)
        throw MediaError(QStringLiteral("Out of memory"));
    check(avcodec_parameters_from_context(audioStream_->codecpar, audio_.get()),
          "Encoder setup failed");
    audioStream_->time_base = audio_->time_base;
    fifo_ = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, channels, 4096);
    if (!fifo_)
        throw MediaError(QStringLiteral("Out of memory"));
}

void MP4Output::begin() {
    openOutputFile(output_.get(), file_.temporaryPath());
    AVDictionary* options = nullptr;
    // The index goes first, so that players can start before the whole file has arrived.
    av_dict_set(&options, "movflags", "+faststart", 0);
    const int rc = avformat_write_header(output_.get(), &options);
    av_dict_free(&options);
    check(rc, "Could not write the movie header");
    opened_ = true;
}

void MP4Output::writeVideo(const AVFrame* frame, int64_t pts) {
    check(av_frame_make_writable(yuv_.get()), "Out of memory");
    converter_->convert(frame, yuv_.get());
    yuv_->pts = pts;
    encode(video_.get(), videoStream_, yuv_.get());
}

void MP4Output::writeAudio(const AVFrame* frame) {
    if (!swr_) {
        AVChannelLayout layout{};
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame->ch_layout.nb_channels == 0)
            av_channel_layout_default(&layout, std::max(1, frame->ch_layout.nb_channels));
        else
            check(av_channel_layout_copy(&layout, &frame->ch_layout), "Out of memory");
        const int rc = swr_alloc_set_opts2(
            &swr_, &audio_->ch_layout, audio_->sample_fmt, audio_->sample_rate, &layout,
            static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&layout);
        check(rc, "Audio conversion setup failed");
        check(swr_init(swr_), "Audio conversion setup failed");
    }
    const int capacity = swr_get_out_samples(swr_, frame->nb_samples);
    if (capacity <= 0)
        return;
    auto converted = makeFrame();
    converted->format = audio_->sample_fmt;
    converted->nb_samples = capacity;
    check(av_channel_layout_copy(&converted->ch_layout, &audio_->ch_layout), "Out of memory");
    check(av_frame_get_buffer(converted.get(), 0), "Out of memory");
    const int got =
        check(swr_convert(swr_, converted->data, capacity,
                          const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples),
              "Audio conversion failed");
    if (av_audio_fifo_write(fifo_, reinterpret_cast<void**>(converted->data), got) < got)
        throw MediaError(QStringLiteral("Out of memory"));
    encodeQueuedAudio(false);
}

void MP4Output::encodeQueuedAudio(bool final) {
    const int frameSize = audio_->frame_size > 0 ? audio_->frame_size : 1024;
    while (av_audio_fifo_size(fifo_) >= frameSize || (final && av_audio_fifo_size(fifo_) > 0)) {
        const int count = std::min(frameSize, av_audio_fifo_size(fifo_));
        auto frame = makeFrame();
        frame->format = audio_->sample_fmt;
        frame->nb_samples = count;
        frame->sample_rate = audio_->sample_rate;
        check(av_channel_layout_copy(&frame->ch_layout, &audio_->ch_layout), "Out of memory");
        check(av_frame_get_buffer(frame.get(), 0), "Out of memory");
        av_audio_fifo_read(fifo_, reinterpret_cast<void**>(frame->data), count);
        frame->pts = audioSamples_;
        audioSamples_ += count;
        encode(audio_.get(), audioStream_, frame.get());
    }
}

void MP4Output::encode(AVCodecContext* encoder, AVStream* stream, const AVFrame* frame) {
    check(avcodec_send_frame(encoder, frame), "Encoding failed");
    while (true) {
        const int rc = avcodec_receive_packet(encoder, packet_.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return;
        check(rc, "Encoding failed");
        // x264 leaves durations out; without one the last frame would have no length.
        if (encoder == video_.get() && packet_->duration <= 0)
            packet_->duration = av_rescale_q(1, av_inv_q(encoder->framerate), encoder->time_base);
        av_packet_rescale_ts(packet_.get(), encoder->time_base, stream->time_base);
        packet_->stream_index = stream->index;
        check(av_interleaved_write_frame(output_.get(), packet_.get()),
              "Could not write the movie");
    }
}

void MP4Output::finish() {
    if (audio_) {
        if (swr_) {
            // Samples still held back by the resampler.
            auto rest = makeFrame();
            rest->format = audio_->sample_fmt;
            rest->nb_samples = 4096;
            check(av_channel_layout_copy(&rest->ch_layout, &audio_->ch_layout), "Out of memory");
            check(av_frame_get_buffer(rest.get(), 0), "Out of memory");
            const int got = swr_convert(swr_, rest->data, rest->nb_samples, nullptr, 0);
            if (got > 0)
                av_audio_fifo_write(fifo_, reinterpret_cast<void**>(rest->data), got);
        }
        encodeQueuedAudio(true);
        encode(audio_.get(), audioStream_, nullptr);
    }
    if (video_)
        encode(video_.get(), videoStream_, nullptr);
    check(av_write_trailer(output_.get()), "Could not finish the movie");
    check(avio_closep(&output_->pb), "Could not finish the movie");
    file_.commit();
}

} // namespace FFmpeg
