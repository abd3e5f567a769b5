// AudioDecoder over libavformat, libavcodec and libswresample.
#include "platform/media/AudioDecoder.h"

#include "platform/media/FFmpegSupport.h"
#include "platform/media/MediaError.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>

namespace AudioDecoder {

namespace {

// Pieces handed to the sink: a quarter of a second at 16 kHz.
constexpr size_t kPiece = 4096;
// How far (seconds) a track may fall behind the others before the mix goes on without it.
constexpr int kIdleSeconds = 5;

struct SwrDeleter {
    void operator()(SwrContext* c) const { swr_free(&c); }
};
using SwrPtr = std::unique_ptr<SwrContext, SwrDeleter>;

// One audio track on its way into the mix: decoded, turned into mono float at the output
// rate, and held until every other track has reached the same moment.
struct Track {
    int index = 0;
    AVRational timeBase{};
    FFmpeg::CodecPtr decoder;
    SwrPtr resampler;
    int inRate = 0;
    int inFormat = -1;
    AVChannelLayout inLayout{};
    std::deque<float> pending;
    int64_t start = -1; // output sample of pending.front(); -1 until the first frame
    bool ended = false;
    int packets = 0;
    int frames = 0;
    int lastError = 0;

    ~Track() { av_channel_layout_uninit(&inLayout); }
    // The output sample after the last one held; only meaningful once started.
    int64_t end() const { return start + int64_t(pending.size()); }
};

int64_t microseconds(int64_t value, AVRational timeBase) {
    return av_rescale_q(value, timeBase, AVRational{1, 1000000});
}

class Mixer {
public:
    Mixer(const QString& path, int sampleRate, const SampleSink& sink)
        : rate_(sampleRate)
        , sink_(sink) {
        if (sampleRate <= 0)
            throw MediaError(QStringLiteral("Invalid sample rate"));
        input_ = FFmpeg::openInput(path);
        origin_ = input_->start_time != AV_NOPTS_VALUE ? input_->start_time : 0;
        for (unsigned i = 0; i < input_->nb_streams; ++i) {
            AVStream* stream = input_->streams[i];
            if (stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) {
                // The demuxer may then skip the video's bytes instead of reading them.
                stream->discard = AVDISCARD_ALL;
                continue;
            }
            auto track = std::make_unique<Track>();
            track->index = int(i);
            track->timeBase = stream->time_base;
            track->decoder = FFmpeg::openDecoder(input_.get(), int(i));
            tracks_.push_back(std::move(track));
        }
    }

    void run() {
        if (tracks_.empty())
            return;
        auto packet = FFmpeg::makePacket();
        auto frame = FFmpeg::makeFrame();
        while (av_read_frame(input_.get(), packet.get()) >= 0) {
            Track* track = trackOf(packet->stream_index);
            if (track) {
                ++track->packets;
                const int64_t stamp = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
                if (const std::optional<int64_t> at = position(*track, stamp))
                    demuxed_ = std::max(demuxed_, *at);
                const int rc = avcodec_send_packet(track->decoder.get(), packet.get());
                if (rc < 0 && rc != AVERROR(EAGAIN))
                    track->lastError = rc; // a broken packet: go on with the next one
                receive(*track, frame.get());
            }
            av_packet_unref(packet.get());
            emitReady(false);
        }
        for (auto& track : tracks_) {
            avcodec_send_packet(track->decoder.get(), nullptr);
            receive(*track, frame.get());
            flushResampler(*track);
            track->ended = true;
        }
        for (auto& track : tracks_)
            if (track->packets > 0 && track->frames == 0)
                throw MediaError(
                    QStringLiteral("Could not decode the sound: %1")
                        .arg(FFmpeg::errorText(track->lastError ? track->lastError
                                                                : AVERROR_INVALIDDATA)));
        emitReady(true);
    }

private:
    Track* trackOf(int streamIndex) {
        for (auto& track : tracks_)
            if (track->index == streamIndex)
                return track.get();
        return nullptr;
    }

    void receive(Track& track, AVFrame* frame) {
        while (true) {
            const int rc = avcodec_receive_frame(track.decoder.get(), frame);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return;
            if (rc < 0) {
                track.lastError = rc;
                return;
            }
            ++track.frames;
            place(track, frame->best_effort_timestamp);
            convert(track, frame);
            av_frame_unref(frame);
        }
    }

    // The output sample at which a time of the track's stream falls; none when unknown.
    std::optional<int64_t> position(const Track& track, int64_t pts) const {
        if (pts == AV_NOPTS_VALUE)
            return std::nullopt;
        const int64_t us =
            microseconds(pts, track.timeBase) - microseconds(origin_, AV_TIME_BASE_Q);
        return std::max<int64_t>(0, av_rescale(us, rate_, 1000000));
    }

    // The track's first sound is placed at its own time on the file's clock; after that the
    // samples follow one another, except across a gap of more than a tenth of a second in
    // its timestamps (a track that paused), which is left silent.
    void place(Track& track, int64_t pts) {
        const std::optional<int64_t> at = position(track, pts);
        if (track.start < 0)
            track.start = std::max(at.value_or(0), emitted_);
        else if (track.pending.empty() && at && *at > track.end() + rate_ / 10)
            track.start = std::max(*at, emitted_);
        else if (track.pending.empty())
            track.start = std::max(track.start, emitted_);
    }

    void setUpResampler(Track& track, const AVFrame* frame) {
        const bool same = track.resampler && track.inRate == frame->sample_rate &&
                          track.inFormat == frame->format &&
                          av_channel_layout_compare(&track.inLayout, &frame->ch_layout) == 0;
        if (same)
            return;
        // A change of format mid-stream starts a new converter; the old one's few
        // buffered samples are let go. The frame's layout is kept as it came, to tell a
        // change; the converter gets a layout with a channel order.
        av_channel_layout_uninit(&track.inLayout);
        FFmpeg::check(av_channel_layout_copy(&track.inLayout, &frame->ch_layout),
                      "Audio conversion setup failed");
        track.inRate = frame->sample_rate;
        track.inFormat = frame->format;
        AVChannelLayout source{};
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame->ch_layout.nb_channels <= 0)
            av_channel_layout_default(&source, std::max(1, frame->ch_layout.nb_channels));
        else
            FFmpeg::check(av_channel_layout_copy(&source, &frame->ch_layout),
                          "Audio conversion setup failed");
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        SwrContext* raw = nullptr;
        const int rc =
            swr_alloc_set_opts2(&raw, &mono, AV_SAMPLE_FMT_FLT, rate_, &source,
                                AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&source);
        FFmpeg::check(rc, "Audio conversion setup failed");
        track.resampler.reset(raw);
        FFmpeg::check(swr_init(raw), "Audio conversion setup failed");
    }

    void convert(Track& track, const AVFrame* frame) {
        if (frame->sample_rate <= 0 || frame->nb_samples <= 0)
            return;
        setUpResampler(track, frame);
        const int capacity = swr_get_out_samples(track.resampler.get(), frame->nb_samples);
        if (capacity <= 0)
            return;
        buffer_.resize(size_t(capacity));
        uint8_t* out[] = {reinterpret_cast<uint8_t*>(buffer_.data())};
        const int got =
            swr_convert(track.resampler.get(), out, capacity,
                        const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
        if (got > 0)
            track.pending.insert(track.pending.end(), buffer_.begin(), buffer_.begin() + got);
    }

    void flushResampler(Track& track) {
        if (!track.resampler)
            return;
        const int capacity = swr_get_out_samples(track.resampler.get(), 0);
        if (capacity <= 0)
            return;
        buffer_.resize(size_t(capacity));
        uint8_t* out[] = {reinterpret_cast<uint8_t*>(buffer_.data())};
        const int got = swr_convert(track.resampler.get(), out, capacity, nullptr, 0);
        if (got > 0)
            track.pending.insert(track.pending.end(), buffer_.begin(), buffer_.begin() + got);
    }

    // Hands on every output sample that no track can still add to: up to where the slowest
    // track has got, or everything at the end. Containers interleave their tracks closely,
    // so a track that lags the others by more than kIdle has stopped or paused; it no longer
    // holds the mix back (which would keep the other tracks' sound in memory).
    void emitReady(bool atEnd) {
        int64_t until = atEnd ? 0 : std::numeric_limits<int64_t>::max();
        const int64_t idle = demuxed_ - int64_t(kIdleSeconds * rate_);
        for (const auto& track : tracks_) {
            if (atEnd) {
                if (track->start >= 0)
                    until = std::max(until, track->end());
            } else {
                const int64_t reached = track->start >= 0 ? track->end() : emitted_;
                until = std::min(until, std::max(reached, idle));
            }
        }
        while (emitted_ < until) {
            const size_t count = size_t(std::min<int64_t>(until - emitted_, int64_t(kPiece)));
            mix_.assign(count, 0.0f);
            for (auto& track : tracks_) {
                if (track->start < 0)
                    continue;
                // Samples before the mix's position have no place in it any more.
                while (track->start < emitted_ && !track->pending.empty()) {
                    track->pending.pop_front();
                    ++track->start;
                }
                const int64_t offset = track->start - emitted_;
                for (size_t i = size_t(std::max<int64_t>(0, offset));
                     i < count && !track->pending.empty(); ++i) {
                    mix_[i] += track->pending.front();
                    track->pending.pop_front();
                    ++track->start;
                }
            }
            samples_.resize(count);
            for (size_t i = 0; i < count; ++i)
                samples_[i] = int16_t(std::clamp(std::lround(mix_[i] * 32767.0f), -32768L, 32767L));
            sink_(samples_.data(), count);
            emitted_ += int64_t(count);
        }
    }

    int rate_;
    const SampleSink& sink_;
    FFmpeg::InputPtr input_;
    int64_t origin_ = 0;
    std::vector<std::unique_ptr<Track>> tracks_;
    int64_t emitted_ = 0; // output samples handed on
    int64_t demuxed_ = 0; // the latest output sample that a packet read so far reaches
    std::vector<float> buffer_;
    std::vector<float> mix_;
    std::vector<int16_t> samples_;
};

} // namespace

std::vector<double> trackDurations(const QString& path) {
    const FFmpeg::InputPtr input = FFmpeg::openInput(path);
    std::vector<double> durations;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* stream = input->streams[i];
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
            continue;
        int64_t us = 0;
        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
            us = microseconds(stream->duration, stream->time_base);
        else if (input->duration != AV_NOPTS_VALUE && input->duration > 0)
            us = input->duration;
        durations.push_back(double(us) / 1e6);
    }
    return durations;
}

void decodeMono(const QString& path, int sampleRate, const SampleSink& sink) {
    Mixer(path, sampleRate, sink).run();
}

} // namespace AudioDecoder
