// AudioStream over libavformat, libavcodec and libswresample.
#include "platform/media/AudioStream.h"

#include "platform/media/FFmpegSupport.h"
#include "platform/media/MediaError.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace {

// Delivers the sound of one file as interleaved 16-bit samples at the rate and channel count the
// caller picks. Reading pulls: while too few samples are waiting, one more packet is read, decoded
// and resampled into a waiting buffer, from which the caller's share is then taken. A seek aims at
// or before the target, throws away decoder and resampler state, and sets a sample count before
// which output is dropped. The resampler is built from the first usable frame after opening or
// seeking, and that same frame fixes where the output stands in time.
struct SwrDeleter {
    void operator()(SwrContext* c) const { swr_free(&c); }
};

class FFmpegAudioStream final : public AudioStream {
public:
    FFmpegAudioStream(const QString& path, int sampleRate, int channels)
        : rate_(sampleRate)
        , channels_(channels)
        , packet_(FFmpeg::makePacket())
        , frame_(FFmpeg::makeFrame()) {
        if (sampleRate <= 0 || channels <= 0 || channels > 8)
            throw MediaError(QStringLiteral("Invalid audio format"));
        input_ = FFmpeg::openInput(path);
        index_ = av_find_best_stream(input_.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (index_ < 0)
            throw MediaError(QStringLiteral("%1 has no sound").arg(QFileInfo(path).fileName()));
        // Lets the demuxer leave out packets of the other streams; decodeMore() still checks the
        // index of what it gets.
        for (unsigned i = 0; i < input_->nb_streams; ++i)
            if (int(i) != index_)
                input_->streams[i]->discard = AVDISCARD_ALL;
        decoder_ = FFmpeg::openDecoder(input_.get(), index_);
        // In AV_TIME_BASE units. A file may start at a time other than zero, so seek() adds this
        // and convert() subtracts it, which makes 0 seconds the file's start.
        origin_ = input_->start_time != AV_NOPTS_VALUE ? input_->start_time : 0;
    }

    int sampleRate() const override { return rate_; }
    int channels() const override { return channels_; }

    void seek(double seconds) override {
        const int64_t target = origin_ + int64_t(std::max(0.0, seconds) * AV_TIME_BASE);
        av_seek_frame(input_.get(), -1, target, AVSEEK_FLAG_BACKWARD);
        // Forgets frames from the old place and also ends draining, without which a decoder that
        // had reached the end would accept no more packets.
        avcodec_flush_buffers(decoder_.get());
        // Drops the samples still held inside the resampler, and makes convert() take a new
        // position from the next frame.
        resampler_.reset();
        pending_.clear();
        ended_ = false;
        // Samples decoded before the target are dropped, so playback starts where asked.
        skipUntil_ = int64_t(std::llround(std::max(0.0, seconds) * rate_));
    }

    // Appends to `out` and returns sample frames, not single values. The result is smaller than
    // `frames` only once the input has ended and pending_ runs out.
    int read(std::vector<int16_t>& out, int frames) override {
        while (int(pending_.size()) < frames * channels_ && !ended_)
            decodeMore();
        const size_t count = std::min(pending_.size(), size_t(frames) * size_t(channels_));
        out.insert(out.end(), pending_.begin(), pending_.begin() + long(count));
        pending_.erase(pending_.begin(), pending_.begin() + long(count));
        return int(count / size_t(channels_));
    }

private:
    void decodeMore() {
        const int rc = av_read_frame(input_.get(), packet_.get());
        if (rc < 0) {
            // A null packet starts draining: the decoder then gives up the frames it was holding
            // back, which receive() collects before the stream counts as ended.
            avcodec_send_packet(decoder_.get(), nullptr);
            receive();
            ended_ = true;
            return;
        }
        if (packet_->stream_index == index_)
            avcodec_send_packet(decoder_.get(), packet_.get()); // a broken packet is skipped
        av_packet_unref(packet_.get());
        receive();
    }

    // Takes out every frame that is ready, since one packet can yield none or several, and a
    // decoder with uncollected output may refuse the next packet.
    void receive() {
        while (avcodec_receive_frame(decoder_.get(), frame_.get()) >= 0) {
            convert(frame_.get());
            av_frame_unref(frame_.get());
        }
    }

    void convert(const AVFrame* frame) {
        if (frame->sample_rate <= 0 || frame->nb_samples <= 0)
            return;
        if (!resampler_) {
            AVChannelLayout source{};
            // A layout without named channels can't be mixed, so the usual one for that channel
            // count stands in.
            if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC ||
                frame->ch_layout.nb_channels <= 0)
                av_channel_layout_default(&source, std::max(1, frame->ch_layout.nb_channels));
            else
                FFmpeg::check(av_channel_layout_copy(&source, &frame->ch_layout),
                              "Audio conversion setup failed");
            AVChannelLayout target{};
            av_channel_layout_default(&target, channels_);
            SwrContext* raw = nullptr;
            const int rc =
                swr_alloc_set_opts2(&raw, &target, AV_SAMPLE_FMT_S16, rate_, &source,
                                    AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
            av_channel_layout_uninit(&source);
            av_channel_layout_uninit(&target);
            FFmpeg::check(rc, "Audio conversion setup failed");
            // Ownership passes before swr_init() so that a throw there doesn't leak the context.
            resampler_.reset(raw);
            FFmpeg::check(swr_init(raw), "Audio conversion setup failed");
            // The first frame after a seek fixes where the output samples stand.
            const AVRational base = input_->streams[index_]->time_base;
            const int64_t pts = frame->best_effort_timestamp;
            // Without a timestamp the frame is taken to lie exactly at the seek target, so nothing
            // of it is dropped.
            position_ = pts == AV_NOPTS_VALUE
                            ? skipUntil_
                            : av_rescale_q(pts, base, AVRational{1, rate_}) -
                                  av_rescale_q(origin_, AV_TIME_BASE_Q, AVRational{1, rate_});
        }
        const int capacity = swr_get_out_samples(resampler_.get(), frame->nb_samples);
        if (capacity <= 0)
            return;
        buffer_.resize(size_t(capacity) * size_t(channels_));
        uint8_t* outPlanes[] = {reinterpret_cast<uint8_t*>(buffer_.data())};
        const int got =
            swr_convert(resampler_.get(), outPlanes, capacity,
                        const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
        if (got <= 0)
            return;
        // With skipUntil_ 72000, position_ 71500 and 1024 frames converted, 500 are dropped and
        // 524 kept. From then on the difference is negative and clamps to 0; a block wholly before
        // the target is dropped whole.
        int64_t skip = std::clamp<int64_t>(skipUntil_ - position_, 0, got);
        position_ += got;
        pending_.insert(pending_.end(), buffer_.begin() + long(skip * channels_),
                        buffer_.begin() + long(got) * channels_);
    }

    int rate_;
    int channels_;
    FFmpeg::InputPtr input_;
    FFmpeg::CodecPtr decoder_;
    FFmpeg::PacketPtr packet_;
    FFmpeg::FramePtr frame_;
    std::unique_ptr<SwrContext, SwrDeleter> resampler_;
    int index_ = -1;
    int64_t origin_ = 0;
    int64_t position_ = 0;  // output sample frame at the next converted sample
    int64_t skipUntil_ = 0; // output sample frames before this one are dropped
    bool ended_ = false;
    std::vector<int16_t> buffer_;
    // Interleaved samples ready for read(), in whole sample frames.
    std::vector<int16_t> pending_;
};

} // namespace

std::unique_ptr<AudioStream> AudioStream::open(const QString& path, int sampleRate, int channels) {
    return std::make_unique<FFmpegAudioStream>(path, sampleRate, channels);
}
