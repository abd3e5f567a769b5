/*
 * Turns audio frames into AAC packets for a stream it adds to an output container. Each write
 * converts its frame to planar float at the encoder's rate and appends it to a FIFO; encodeQueued
 * cuts the FIFO into blocks of the encoder's frame size, stamps them with a running sample count
 * and passes them to encode, which hands the packets to the sink. Call finish once, after the last
 * write, because it puts the encoder into its draining state. The output context owns the stream
 * and has to stay alive while packets are being made.
 */
#include "platform/media/FFmpegAacEncoder.h"

#include "platform/media/MediaError.h"

#include <algorithm>

namespace FFmpeg {

namespace {
constexpr int kAacRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                             22050, 16000, 12000, 11025, 8000,  7350};
} // namespace

// Exact matches only: 44100 stays 44100, but 22000 becomes 48000, not 22050.
int AacEncoder::rateFor(int sampleRate) {
    for (int r : kAacRates)
        if (r == sampleRate)
            return sampleRate;
    return 48000;
}

AacEncoder::AacEncoder(AVFormatContext* output, int sampleRate, int channels)
    : packet_(makePacket()) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec)
        throw MediaError(QStringLiteral("The AAC encoder is not available"));
    encoder_.reset(avcodec_alloc_context3(codec));
    if (!encoder_)
        throw MediaError(QStringLiteral("Out of memory"));
    // A 5.1 source is encoded as stereo; the resampler set up in write does the downmix.
    channels = std::clamp(channels, 1, 2);
    sampleRate = rateFor(sampleRate);
    encoder_->sample_fmt = AV_SAMPLE_FMT_FLTP;
    encoder_->sample_rate = sampleRate;
    av_channel_layout_default(&encoder_->ch_layout, channels);
    encoder_->bit_rate = 64000 * channels;
    // One tick per sample, so the running count in samples_ serves directly as the time stamp.
    encoder_->time_base = AVRational{1, sampleRate};
    // Has to be set before avcodec_open2: the encoder then puts its configuration into extradata,
    // where containers with a global header look for it.
    if (output->oformat->flags & AVFMT_GLOBALHEADER)
        encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    check(avcodec_open2(encoder_.get(), codec, nullptr), "Could not start the AAC encoder");

    stream_ = avformat_new_stream(output, nullptr);
    if (!stream_)
        throw MediaError(QStringLiteral("Out of memory"));
    // Comes after opening, since the frame size and extradata copied here are filled in by
    // avcodec_open2.
    check(avcodec_parameters_from_context(stream_->codecpar, encoder_.get()),
          "Encoder setup failed");
    // A request only: writing the container's header may change it, which is why encode rescales
    // packet times.
    stream_->time_base = encoder_->time_base;
    // 4096 samples is just the starting size; av_audio_fifo_write enlarges the queue when needed.
    fifo_ = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, channels, 4096);
    if (!fifo_)
        throw MediaError(QStringLiteral("Out of memory"));
}

AacEncoder::~AacEncoder() {
    swr_free(&swr_);
    if (fifo_)
        av_audio_fifo_free(fifo_);
}

void AacEncoder::write(const AVFrame* frame, const Sink& sink) {
    AVCodecContext* audio = encoder_.get();
    // The converter is built from the first frame and kept, so later frames must have the same
    // format, rate and layout.
    if (!swr_) {
        AVChannelLayout layout{};
        // The resampler needs to know which channel is which; with just a count, the default
        // layout for that count is assumed, and a count of 0 is taken as mono.
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame->ch_layout.nb_channels == 0)
            av_channel_layout_default(&layout, std::max(1, frame->ch_layout.nb_channels));
        else
            check(av_channel_layout_copy(&layout, &frame->ch_layout), "Out of memory");
        const int rc = swr_alloc_set_opts2(
            &swr_, &audio->ch_layout, audio->sample_fmt, audio->sample_rate, &layout,
            static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&layout);
        check(rc, "Audio conversion setup failed");
        check(swr_init(swr_), "Audio conversion setup failed");
    }
    // An upper bound that includes samples kept from earlier calls: 1024 samples at 44100 become
    // about 1115 at 48000. The converter may return fewer, so only the first `got` samples are
    // queued.
    const int capacity = swr_get_out_samples(swr_, frame->nb_samples);
    if (capacity <= 0)
        return;
    auto converted = makeFrame();
    converted->format = audio->sample_fmt;
    converted->nb_samples = capacity;
    check(av_channel_layout_copy(&converted->ch_layout, &audio->ch_layout), "Out of memory");
    check(av_frame_get_buffer(converted.get(), 0), "Out of memory");
    const int got =
        check(swr_convert(swr_, converted->data, capacity,
                          const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples),
              "Audio conversion failed");
    if (av_audio_fifo_write(fifo_, reinterpret_cast<void**>(converted->data), got) < got)
        throw MediaError(QStringLiteral("Out of memory"));
    encodeQueued(false, sink);
}

void AacEncoder::finish(const Sink& sink) {
    if (swr_) {
        // Samples still held back by the resampler.
        auto rest = makeFrame();
        rest->format = encoder_->sample_fmt;
        rest->nb_samples = 4096;
        check(av_channel_layout_copy(&rest->ch_layout, &encoder_->ch_layout), "Out of memory");
        check(av_frame_get_buffer(rest.get(), 0), "Out of memory");
        // Null input asks the resampler for its delayed tail.
        const int got = swr_convert(swr_, rest->data, rest->nb_samples, nullptr, 0);
        if (got > 0)
            av_audio_fifo_write(fifo_, reinterpret_cast<void**>(rest->data), got);
    }
    encodeQueued(true, sink);
    encode(nullptr, sink);
}

void AacEncoder::encodeQueued(bool final, const Sink& sink) {
    AVCodecContext* audio = encoder_.get();
    const int frameSize = audio->frame_size > 0 ? audio->frame_size : 1024;
    // With 2500 samples queued and a frame size of 1024, a normal call encodes two blocks and
    // leaves 452 for the next write; the final call also sends those 452 as a short last frame.
    while (av_audio_fifo_size(fifo_) >= frameSize || (final && av_audio_fifo_size(fifo_) > 0)) {
        const int count = std::min(frameSize, av_audio_fifo_size(fifo_));
        auto frame = makeFrame();
        frame->format = audio->sample_fmt;
        frame->nb_samples = count;
        frame->sample_rate = audio->sample_rate;
        check(av_channel_layout_copy(&frame->ch_layout, &audio->ch_layout), "Out of memory");
        check(av_frame_get_buffer(frame.get(), 0), "Out of memory");
        av_audio_fifo_read(fifo_, reinterpret_cast<void**>(frame->data), count);
        frame->pts = samples_;
        samples_ += count;
        encode(frame.get(), sink);
    }
}

// A null frame starts draining: the loop then ends at AVERROR_EOF instead of EAGAIN. Since each
// call takes out all packets that are ready, the encoder has room for the next frame.
void AacEncoder::encode(const AVFrame* frame, const Sink& sink) {
    check(avcodec_send_frame(encoder_.get(), frame), "Encoding failed");
    while (true) {
        const int rc = avcodec_receive_packet(encoder_.get(), packet_.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return;
        check(rc, "Encoding failed");
        av_packet_rescale_ts(packet_.get(), encoder_->time_base, stream_->time_base);
        packet_->stream_index = stream_->index;
        // The packet is reused for the next round, so a sink that wants to keep the data must take
        // its own reference.
        sink(packet_.get());
        av_packet_unref(packet_.get());
    }
}

} // namespace FFmpeg
