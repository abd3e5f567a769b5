// CompositionAudio over a libavfilter graph: per segment atrim/asetpts, atempo for scaled
// segments and apad/atrim to its exact length, joined per track by concat, gaps from
// anullsrc, volume per track, then amix without normalisation.
#include "platform/media/CompositionAudio.h"

#include "platform/media/FFmpegAudioGraph.h"
#include "platform/media/FFmpegSupport.h"
#include "platform/media/MediaError.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Mixes the audio tracks of a composition into 48 kHz stereo float by describing the mix as filter
// graph text and pulling finished frames from its sink. Reading drives everything: when the sink
// has nothing yet, the source that the graph has asked most often in vain decodes one more piece
// of its file, and the sink is tried again. Positions inside the graph are counted in samples, and
// the graph's own time starts at zero wherever playback starts. Seeking therefore frees the graph
// and its sources and builds them anew from the stored composition, mix and duration.
constexpr int kRate = CompositionAudio::kSampleRate;
constexpr int kChannels = CompositionAudio::kChannels;
constexpr int64_t kSamplesPerTick = kRate / CompositionTime::kTicksPerSecond; // 80
// Volume ramps are evaluated once per block of this many samples (10 ms).
constexpr int kRampBlock = 480;
// Decoding starts this far before a segment so that its first sample is complete.
constexpr double kPreroll = 0.1;

struct SwrDeleter {
    void operator()(SwrContext* c) const { swr_free(&c); }
};

// Decodes one stream of one file from a point on, converted to 48 kHz stereo float with time
// stamps in samples on the file's clock, into one buffer source of the graph. Opened only
// when the graph first asks for its sound, and closed once its segment has what it needs.
class Feeder {
public:
    // Only stores its arguments; the range is half-open, in 48 kHz samples on the file's clock.
    // `source` must be set before step() is called.
    Feeder(QString file, int stream, int64_t fromSample, int64_t toSample)
        : file_(std::move(file))
        , stream_(stream)
        , from_(fromSample)
        , to_(toSample) {}

    // Owned by the filter graph, not by the feeder; build() has avfilter_graph_create_filter()
    // fill it in.
    AVFilterContext* source = nullptr;
    bool finished() const { return finished_; }

    // Pushes the next piece of sound, or the end. Never throws for the file itself: a file
    // that cannot be read simply ends, and its segment is filled with silence.
    void step() {
        if (finished_)
            return;
        try {
            // Opening happens inside the try block, so a missing file or stream ends this source
            // just as a failure in the middle does.
            if (!input_)
                open();
            if (!pushSome())
                finish();
        } catch (const MediaError&) {
            finish();
        }
    }

private:
    void open() {
        input_ = FFmpeg::openInput(file_);
        // The index comes from the composition, so it is checked against the file as it is now
        // before it is used on the stream array.
        if (stream_ < 0 || unsigned(stream_) >= input_->nb_streams ||
            input_->streams[stream_]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
            throw MediaError(QStringLiteral("No such sound"));
        for (unsigned i = 0; i < input_->nb_streams; ++i)
            input_->streams[i]->discard = int(i) == stream_ ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        decoder_ = FFmpeg::openDecoder(input_.get(), stream_);
        packet_ = FFmpeg::makePacket();
        frame_ = FFmpeg::makeFrame();
        const double from = double(from_) / kRate - kPreroll;
        // A start at 48000 samples seeks to 0.9 s, or 900000 in AV_TIME_BASE units. A start within
        // the first 0.1 s needs no seek, as a newly opened input already stands at its beginning.
        if (from > 0)
            av_seek_frame(input_.get(), -1, int64_t(from * AV_TIME_BASE), AVSEEK_FLAG_BACKWARD);
    }

    // Decodes until one frame went into the graph. False at the end of what is needed.
    bool pushSome() {
        // Asks the decoder for a frame first and reads a packet only when it wants more input, so
        // frames left from an earlier packet are used before the file is read further.
        while (true) {
            const int rc = avcodec_receive_frame(decoder_.get(), frame_.get());
            if (rc == 0) {
                const bool more = convertAndPush(frame_.get());
                av_frame_unref(frame_.get());
                if (!more)
                    return false;
                // A frame may add nothing to the graph, because it is empty or the resampler kept
                // its samples. Decoding then goes on, so that a step does not end without
                // progress.
                if (pushed_)
                    return true;
                continue;
            }
            if (rc == AVERROR_EOF)
                return false;
            if (rc != AVERROR(EAGAIN))
                continue; // a broken frame
            // Once draining, no packet can follow, so a decoder that still asks for input ends the
            // sound instead of looping.
            if (draining_)
                return false;
            const int read = av_read_frame(input_.get(), packet_.get());
            // The end of the file and a read error are handled alike: the decoder is drained once
            // and its last frames are still used.
            if (read < 0) {
                avcodec_send_packet(decoder_.get(), nullptr);
                draining_ = true;
                continue;
            }
            if (packet_->stream_index == stream_)
                avcodec_send_packet(decoder_.get(), packet_.get()); // bad packets are skipped
            av_packet_unref(packet_.get());
        }
    }

    // False once the segment's end has gone into the graph.
    bool convertAndPush(const AVFrame* in) {
        pushed_ = false;
        if (in->sample_rate <= 0 || in->nb_samples <= 0)
            return true;
        // Built once, from the first usable frame, and kept until finish(). Only that frame's
        // timestamp is read; later output is numbered by counting samples, so the pushed blocks
        // follow each other without gaps or overlaps.
        if (!resampler_) {
            AVChannelLayout source{};
            if (in->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || in->ch_layout.nb_channels <= 0)
                av_channel_layout_default(&source, std::max(1, in->ch_layout.nb_channels));
            else
                FFmpeg::check(av_channel_layout_copy(&source, &in->ch_layout),
                              "Audio conversion setup failed");
            AVChannelLayout target{};
            av_channel_layout_default(&target, kChannels);
            SwrContext* raw = nullptr;
            const int rc =
                swr_alloc_set_opts2(&raw, &target, AV_SAMPLE_FMT_FLT, kRate, &source,
                                    AVSampleFormat(in->format), in->sample_rate, 0, nullptr);
            av_channel_layout_uninit(&source);
            av_channel_layout_uninit(&target);
            FFmpeg::check(rc, "Audio conversion setup failed");
            // Held by the member from here on, so a failing check below frees it.
            resampler_.reset(raw);
            // A mono voice plays at its full level on both sides, not 3 dB down.
            if (in->ch_layout.nb_channels == 1) {
                // One row per output channel and one column for the single input, hence the stride
                // of 1. The matrix must be set before swr_init(), which would otherwise work out
                // its own.
                const double both[kChannels] = {1.0, 1.0};
                FFmpeg::check(swr_set_matrix(raw, both, 1), "Audio conversion setup failed");
            }
            FFmpeg::check(swr_init(raw), "Audio conversion setup failed");
            const int64_t pts = in->best_effort_timestamp;
            // Without a timestamp the sound is taken to begin at the segment's first sample, so
            // the trim in the graph keeps it.
            next_ = pts == AV_NOPTS_VALUE ? from_
                                          : av_rescale_q(pts, input_->streams[stream_]->time_base,
                                                         AVRational{1, kRate});
        }
        const int capacity = swr_get_out_samples(resampler_.get(), in->nb_samples);
        if (capacity <= 0)
            return true;
        FFmpeg::FramePtr out = FFmpeg::makeFrame();
        out->format = AV_SAMPLE_FMT_FLT;
        out->sample_rate = kRate;
        av_channel_layout_default(&out->ch_layout, kChannels);
        // av_frame_get_buffer() sizes the buffer from this count, so it holds the upper bound
        // first and is lowered to the real count after conversion.
        out->nb_samples = capacity;
        FFmpeg::check(av_frame_get_buffer(out.get(), 0), "Out of memory");
        const int got = swr_convert(resampler_.get(), out->data, capacity,
                                    const_cast<const uint8_t**>(in->extended_data), in->nb_samples);
        if (got <= 0)
            return true;
        out->nb_samples = got;
        out->pts = next_;
        next_ += got;
        // The push flag sends the frame through the filters at once instead of leaving it queued,
        // and the source takes over the frame's data.
        const int rc = av_buffersrc_add_frame_flags(source, out.get(), AV_BUFFERSRC_FLAG_PUSH);
        if (rc < 0)
            return false; // the segment is complete: the graph takes no more
        pushed_ = true;
        // The last block may reach past to_; the atrim behind this source cuts off the excess.
        return next_ < to_;
    }

    void finish() {
        finished_ = true;
        // A null frame marks the end of this source. The apad behind it can then fill the rest of
        // the segment, and concat can move on to the next one.
        av_buffersrc_add_frame_flags(source, nullptr, 0);
        // Nothing more is needed of the file.
        resampler_.reset();
        decoder_.reset();
        input_.reset();
    }

    QString file_;
    int stream_;
    int64_t from_;
    int64_t to_;
    FFmpeg::InputPtr input_;
    FFmpeg::CodecPtr decoder_;
    FFmpeg::PacketPtr packet_;
    FFmpeg::FramePtr frame_;
    std::unique_ptr<SwrContext, SwrDeleter> resampler_;
    // Timestamp of the next sample to push, in 48 kHz samples on the file's clock.
    int64_t next_ = 0;
    bool draining_ = false;
    // Set by convertAndPush() to tell pushSome() whether the last frame reached the graph.
    bool pushed_ = false;
    bool finished_ = false;
};

using FFmpeg::number;

// atempo takes 0.5 to 100 per instance; slower rates chain several.
std::string tempoChain(double rate) {
    // The factors multiply to the wanted rate: 0.2 becomes 0.4 and then 0.8 in the loop, giving
    // atempo=0.5, atempo=0.5 and atempo=0.8. The result starts with a comma because it is appended
    // to a filter chain.
    std::string chain;
    while (rate < 0.5) {
        chain += ",atempo=0.5";
        rate /= 0.5;
    }
    return chain + ",atempo=" + number(rate);
}

// The level of a mix input as an expression of the output time `T` (seconds), itself an
// expression.
std::string levelExpression(const CompositionAudioMix::Input& input, const std::string& T) {
    // Builds nested conditions, one layer per ramp, with the closing brackets collected
    // separately. Volume 1 and a ramp from 1 to 0 between 2 s and 4 s reads as
    // if(lt(T,2),1,if(lt(T,4),1+(-1)*(T-2)/2,0)), which is 0.5 at T = 3. The outer test wins, so
    // the ramps must come in time order.
    std::string expr;
    std::string closing;
    double level = input.volume;
    for (const CompositionAudioMix::Ramp& r : input.ramps) {
        const double s = CompositionTime::seconds(r.range.start);
        const double e = CompositionTime::seconds(r.range.end());
        expr += "if(lt(" + T + "," + number(s) + ")," + number(level) + ",";
        closing += ")";
        // A ramp without length is a plain step to its end level; leaving out the slope also
        // avoids dividing by zero.
        if (r.range.duration > 0) {
            expr += "if(lt(" + T + "," + number(e) + ")," + number(r.from) + "+(" +
                    number(double(r.to) - r.from) + ")*(" + T + "-" + number(s) + ")/" +
                    number(e - s) + ",";
            closing += ")";
        }
        // Holds until the next ramp starts, or to the end after the last one.
        level = r.to;
    }
    return expr + number(level) + closing;
}

class FFmpegCompositionAudio final : public CompositionAudio {
public:
    FFmpegCompositionAudio(const Composition& composition, const CompositionAudioMix* mix,
                           int64_t duration, double from)
        : composition_(composition)
        , duration_(duration)
        , frame_(FFmpeg::makeFrame()) {
        // Kept as a copy because every seek builds the graph from it again. Without a mix no
        // volume filters are added.
        if (mix)
            mix_ = *mix;
        FFmpeg::quietLogging();
        build(from);
    }
    ~FFmpegCompositionAudio() override { avfilter_graph_free(&graph_); }

    // Appends to `out` and returns sample frames, fewer than asked only at the end of the mix.
    // What is left of a pulled frame stays in pending_ for the next call.
    int read(std::vector<float>& out, int frames) override {
        int got = 0;
        while (got < frames) {
            if (!pending_.empty()) {
                // Counted in single floats, two per sample frame, so the count is divided by
                // kChannels before it is added to `got`.
                const size_t take =
                    std::min(pending_.size() - pendingAt_, size_t(frames - got) * kChannels);
                out.insert(out.end(), pending_.begin() + long(pendingAt_),
                           pending_.begin() + long(pendingAt_ + take));
                pendingAt_ += take;
                got += int(take / kChannels);
                if (pendingAt_ == pending_.size()) {
                    pending_.clear();
                    pendingAt_ = 0;
                }
                continue;
            }
            if (ended_ || !pull())
                break;
        }
        return got;
    }

    void seek(double seconds) override { build(seconds); }

private:
    // One more frame of the mix into pending_. False at the end.
    bool pull() {
        while (true) {
            const int rc = av_buffersink_get_frame(sink_, frame_.get());
            if (rc >= 0) {
                const float* data = reinterpret_cast<const float*>(frame_->data[0]);
                // Replaces the whole buffer, so pull() may run only when pending_ is used up, as
                // read() makes sure. The samples are packed, so the first plane holds both
                // channels.
                pending_.assign(data, data + size_t(frame_->nb_samples) * kChannels);
                av_frame_unref(frame_.get());
                return true;
            }
            if (rc == AVERROR_EOF) {
                ended_ = true;
                return false;
            }
            if (rc != AVERROR(EAGAIN))
                FFmpeg::check(rc, "Audio mixing failed");
            // The sink wants input but every source has ended; throwing here keeps the loop from
            // spinning forever.
            if (!feed())
                throw MediaError(QStringLiteral("Audio mixing failed: the mix stalled"));
        }
    }

    // Feeds the source the graph waits on most. False when none is left to feed.
    bool feed() {
        Feeder* best = nullptr;
        unsigned most = 0;
        for (auto& f : feeders_) {
            if (f->finished())
                continue;
            // Counts how often the graph asked this source for a frame and got none. Sources of
            // later segments are not asked until concat reaches them, so their files tend to stay
            // closed until then.
            const unsigned failed = av_buffersrc_get_nb_failed_requests(f->source);
            // The first unfinished source is taken even with a count of 0, so there is progress
            // whenever one is left. On a tie the earlier one stays.
            if (!best || failed > most) {
                best = f.get();
                most = failed;
            }
        }
        if (!best)
            return false;
        best->step();
        return true;
    }

    void build(double from) {
        // Frees the old filters, among them the sources the feeders point to, so the feeders are
        // cleared before anything can step them.
        avfilter_graph_free(&graph_);
        feeders_.clear();
        pending_.clear();
        pendingAt_ = 0;
        ended_ = false;
        graph_ = avfilter_graph_alloc();
        if (!graph_)
            throw MediaError(QStringLiteral("Out of memory"));
        graph_->nb_threads = 1;

        const int64_t start = std::max<int64_t>(0, std::llround(std::max(0.0, from) * kRate));
        const int64_t end = duration_ * kSamplesPerTick;
        // Zero when playback starts at or past the end.
        const int64_t length = std::max<int64_t>(0, end - start);
        // Put at the end of each part, so that concat and amix get inputs of one format.
        const std::string format = "aformat=sample_fmts=flt:channel_layouts=stereo:"
                                   "sample_rates=48000";
        const std::string silence = "anullsrc=r=48000:cl=stereo,";

        std::string description;
        std::vector<std::string> trackLabels;
        for (const CompositionTrack& track : composition_.tracks()) {
            if (track.kind() != CompositionTrack::Kind::audio)
                continue;
            std::vector<std::string> parts;
            for (const CompositionSegment& s : track.segments()) {
                const int64_t a = s.target.start * kSamplesPerTick;
                const int64_t b = s.target.end() * kSamplesPerTick;
                // Leaves out segments that are over before playback starts, and those without
                // length.
                if (b <= start || b <= a)
                    continue;
                // The part of the segment already past. For a segment at samples 0 to 48000 and a
                // start of 12000, 12000 are skipped and 36000 remain.
                const int64_t skip = std::max<int64_t>(0, start - a);
                const int64_t samples = b - a - skip;
                // The part number is unique within its track and the track id tells tracks apart,
                // as in p0t3.
                const std::string label =
                    "p" + std::to_string(parts.size()) + "t" + std::to_string(track.id());
                // Gaps need a part of their own: concat places each part by the lengths before it
                // and knows nothing of target times.
                if (s.empty) {
                    description += silence + "atrim=end_sample=" + std::to_string(samples) + "," +
                                   format + "[" + label + "];";
                } else {
                    // Source time used per unit of target time: 1200 source ticks in 600 target
                    // ticks give 2, twice as fast.
                    const double rate =
                        double(s.source.duration) / double(std::max<int64_t>(1, s.target.duration));
                    // The skipped length is in output samples, so it is scaled to source samples:
                    // at rate 2, skipping 12000 moves the source start on by 24000.
                    const int64_t sourceFrom =
                        s.source.start * kSamplesPerTick + std::llround(double(skip) * rate);
                    const int64_t sourceTo = s.source.end() * kSamplesPerTick;
                    auto feeder = std::make_unique<Feeder>(s.file, s.stream, sourceFrom, sourceTo);
                    // Numbered by the feeder's place in feeders_; connect() forms the same names
                    // from the index, so the two must agree.
                    const std::string in = "s" + std::to_string(feeders_.size());
                    // A time base of one sample makes the frame timestamps and the trim limits
                    // below plain sample numbers.
                    const std::string args =
                        "time_base=1/48000:sample_rate=48000:sample_fmt=flt:channel_layout=stereo";
                    FFmpeg::check(avfilter_graph_create_filter(
                                      &feeder->source, avfilter_get_by_name("abuffer"), in.c_str(),
                                      args.c_str(), nullptr, graph_),
                                  "Audio mix setup failed");
                    feeders_.push_back(std::move(feeder));
                    // Cuts away the preroll and anything past the end by timestamp, then renumbers
                    // from zero so that the filters after it see a stream starting at 0.
                    description += "[" + in + "]atrim=start_pts=" + std::to_string(sourceFrom) +
                                   ":end_pts=" + std::to_string(sourceTo) + ",asetpts=N/SR/TB";
                    if (std::abs(rate - 1) > 1e-9)
                        description += tempoChain(rate);
                    // Padding first and trimming second gives exactly `samples` whether the sound
                    // came out short or long. Without it, a short file or tempo rounding would
                    // shift every later segment of the track.
                    description += ",apad=whole_len=" + std::to_string(samples) +
                                   ",atrim=end_sample=" + std::to_string(samples) + "," + format +
                                   "[" + label + "];";
                }
                parts.push_back(label);
            }
            if (parts.empty())
                continue;
            const std::string out = "t" + std::to_string(track.id());
            for (const std::string& p : parts)
                description += "[" + p + "]";
            description += "concat=n=" + std::to_string(parts.size()) + ":v=0:a=1";
            // Null when there is no mix or it says nothing about this track, which then keeps its
            // level.
            const CompositionAudioMix::Input* input = mix_ ? mix_->input(track.id()) : nullptr;
            // With eval=frame the volume is worked out once per frame, so the frames are first cut
            // to kRampBlock samples. The filter's `t` starts at 0 where playback starts, so the
            // start is added: from sample 96000 the ramps see t+2. The quotes keep the commas of
            // the expression from splitting the filter chain.
            if (input && !input->ramps.empty())
                description +=
                    ",asetnsamples=n=" + std::to_string(kRampBlock) +
                    ",volume=eval=frame:volume='" +
                    levelExpression(*input, "(t+" + number(double(start) / kRate) + ")") + "'";
            else if (input)
                description += ",volume=" + number(input->volume);
            description += "[" + out + "];";
            trackLabels.push_back(out);
        }
        // A composition without audible parts still gives silence of the full length.
        if (trackLabels.empty()) {
            description += silence + "atrim=end_sample=" + std::to_string(length) + "," + format;
        } else {
            for (const std::string& t : trackLabels)
                description += "[" + t + "]";
            // The longest track decides when amix ends, and the pad and trim then bring the mix to
            // exactly the remaining length.
            description +=
                "amix=inputs=" + std::to_string(trackLabels.size()) +
                ":normalize=0:duration=longest,apad=whole_len=" + std::to_string(length) +
                ",atrim=end_sample=" + std::to_string(length) + "," + format;
        }
        description += "[out]";
        connect(description);
        // Comes after the reset of ended_ above, and makes read() return 0 without pulling the
        // graph.
        if (length == 0)
            ended_ = true;
    }

    void connect(const std::string& description) {
        std::vector<std::pair<std::string, AVFilterContext*>> sources;
        for (size_t i = 0; i < feeders_.size(); ++i)
            sources.emplace_back("s" + std::to_string(i), feeders_[i]->source);
        sink_ = FFmpeg::connectAudioGraph(graph_, description, sources, "Audio mix setup failed");
    }

    Composition composition_;
    std::optional<CompositionAudioMix> mix_;
    int64_t duration_;
    AVFilterGraph* graph_ = nullptr;
    // Belongs to graph_ and is replaced with it on every build.
    AVFilterContext* sink_ = nullptr;
    std::vector<std::unique_ptr<Feeder>> feeders_;
    FFmpeg::FramePtr frame_;
    std::vector<float> pending_;
    // Index of the next unread float in pending_, which saves erasing from the front on each read.
    size_t pendingAt_ = 0;
    bool ended_ = false;
};

} // namespace

// `duration` is in composition ticks and `from` in seconds; a negative `from` counts as 0.
std::unique_ptr<CompositionAudio> CompositionAudio::open(const Composition& composition,
                                                         const CompositionAudioMix* mix,
                                                         int64_t duration, double from) {
    return std::make_unique<FFmpegCompositionAudio>(composition, mix, duration, from);
}
