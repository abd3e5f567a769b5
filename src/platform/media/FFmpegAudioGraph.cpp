/*
 * Decodes chosen sound streams of an opened file and sends them through a libavfilter graph given
 * as text. The constructor opens a decoder and an abuffer source per stream, then
 * connectAudioGraph ties the sources and one sink to the description. After that, run reads
 * packets, feed moves decoded frames into the sources and drain passes what comes out of the sink
 * to the caller. A run reads the file to its end and closes the sources, so a graph serves one
 * run.
 */
#include "platform/media/FFmpegAudioGraph.h"

#include "platform/media/MediaError.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <QByteArray>

namespace FFmpeg {

// One chosen stream on its way into the graph. The graph owns `source`; the counters and the last
// error let run tell a stream that failed to decode from one that had no packets.
struct AudioGraph::Input {
    int stream = 0;
    AVRational timeBase{};
    CodecPtr decoder;
    AVFilterContext* source = nullptr;
    int packets = 0;
    int frames = 0;
    int lastError = 0;
};

// Fixed notation with six decimals, so 0.5 becomes 0.500000 and no exponent appears.
std::string number(double value) {
    // QByteArray::number ignores the user's locale, which may write a decimal comma.
    return QByteArray::number(value, 'f', 6).toStdString();
}

// The description must read its inputs as [in0], [in1] and so on, in the order of `streams`, and
// end in [out].
AudioGraph::AudioGraph(AVFormatContext* input, const std::vector<int>& streams,
                       const std::string& description)
    : input_(input)
    , out_(makeFrame()) {
    origin_ = input->start_time != AV_NOPTS_VALUE ? input->start_time : 0;
    // Everything is switched off first and just the chosen streams are switched on again below, so
    // the demuxer can skip the bytes of video and other tracks. This changes the caller's context.
    for (unsigned i = 0; i < input->nb_streams; ++i)
        input->streams[i]->discard = AVDISCARD_ALL;
    graph_ = avfilter_graph_alloc();
    if (!graph_)
        throw MediaError(QStringLiteral("Out of memory"));
    // The graph's own threads would compete with the callers' worker threads.
    graph_->nb_threads = 1;

    std::vector<std::pair<std::string, AVFilterContext*>> sources;
    for (size_t k = 0; k < streams.size(); ++k) {
        AVStream* stream = input->streams[streams[k]];
        stream->discard = AVDISCARD_DEFAULT;
        auto in = std::make_unique<Input>();
        in->stream = streams[k];
        in->timeBase = stream->time_base;
        in->decoder = openDecoder(input, streams[k]);
        const AVCodecContext* dec = in->decoder.get();
        AVChannelLayout layout{};
        // The source needs a named layout, so a bare channel count gets the default layout for it,
        // and a missing count is taken as mono.
        if (dec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || dec->ch_layout.nb_channels <= 0)
            av_channel_layout_default(&layout, std::max(1, dec->ch_layout.nb_channels));
        else
            check(av_channel_layout_copy(&layout, &dec->ch_layout), "Out of memory");
        char layoutText[128] = {};
        av_channel_layout_describe(&layout, layoutText, sizeof layoutText);
        av_channel_layout_uninit(&layout);
        if (dec->sample_rate <= 0 || dec->sample_fmt == AV_SAMPLE_FMT_NONE)
            throw MediaError(QStringLiteral("The sound's format is not known"));
        // Gives, for example,
        // time_base=1/48000:sample_rate=48000:sample_fmt=fltp:channel_layout=stereo. The time base
        // is the stream's, because feed passes time stamps in that unit.
        const std::string args = "time_base=" + std::to_string(in->timeBase.num) + "/" +
                                 std::to_string(in->timeBase.den) +
                                 ":sample_rate=" + std::to_string(dec->sample_rate) +
                                 ":sample_fmt=" + av_get_sample_fmt_name(dec->sample_fmt) +
                                 ":channel_layout=" + layoutText;
        const std::string name = "in" + std::to_string(k);
        check(avfilter_graph_create_filter(&in->source, avfilter_get_by_name("abuffer"),
                                           name.c_str(), args.c_str(), nullptr, graph_),
              "Audio filter setup failed");
        sources.emplace_back(name, in->source);
        inputs_.push_back(std::move(in));
    }
    sink_ = connectAudioGraph(graph_, description, sources, "Audio filter setup failed");
}

AVFilterContext*
connectAudioGraph(AVFilterGraph* graph, const std::string& description,
                  const std::vector<std::pair<std::string, AVFilterContext*>>& sources,
                  const char* what) {
    AVFilterContext* sink = nullptr;
    check(avfilter_graph_create_filter(&sink, avfilter_get_by_name("abuffersink"), "out", nullptr,
                                       nullptr, graph),
          what);
    // Named from outside the description: the sources' outputs feed its inputs, and its output
    // feeds the sink. The list is built back to front, which doesn't matter because the ends are
    // matched by name.
    AVFilterInOut* outputs = nullptr; // the open ends of the sources
    for (const auto& [name, source] : sources) {
        AVFilterInOut* end = avfilter_inout_alloc();
        if (!end) {
            avfilter_inout_free(&outputs);
            throw MediaError(QStringLiteral("Out of memory"));
        }
        end->name = av_strdup(name.c_str());
        end->filter_ctx = source;
        end->pad_idx = 0;
        end->next = outputs;
        outputs = end;
    }
    AVFilterInOut* sinkEnd = avfilter_inout_alloc();
    if (!sinkEnd) {
        avfilter_inout_free(&outputs);
        throw MediaError(QStringLiteral("Out of memory"));
    }
    sinkEnd->name = av_strdup("out");
    sinkEnd->filter_ctx = sink;
    sinkEnd->pad_idx = 0;
    const int rc =
        avfilter_graph_parse_ptr(graph, description.c_str(), &sinkEnd, &outputs, nullptr);
    // Parsing leaves unlinked ends in both lists. They are freed before the result is checked, so
    // that a throw doesn't leak them.
    avfilter_inout_free(&sinkEnd);
    avfilter_inout_free(&outputs);
    check(rc, what);
    // Settles formats between the filters, adding conversions where they differ, so it has to
    // follow the parsing; no frame can pass before it.
    check(avfilter_graph_config(graph, nullptr), what);
    return sink;
}

AudioGraph::~AudioGraph() {
    avfilter_graph_free(&graph_);
}

// The sink then gives out frames of exactly this many samples, holding samples back until it has
// enough; the last frame may be shorter.
void AudioGraph::setFrameSize(int samples) {
    av_buffersink_set_frame_size(sink_, unsigned(samples));
}

// Empties the decoder into the stream's source. A decoding error is noted and not thrown, so one
// damaged part doesn't end the run.
void AudioGraph::feed(Input& in, AVFrame* frame) {
    while (true) {
        const int rc = avcodec_receive_frame(in.decoder.get(), frame);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return;
        if (rc < 0) {
            in.lastError = rc;
            return;
        }
        ++in.frames;
        const int64_t pts = frame->best_effort_timestamp;
        // Moves times to a clock that starts at 0 with the file. With an origin of 1400000 µs and
        // a time base of 1/90000, 126000 is subtracted, so 129000 becomes 3000. One origin for all
        // streams keeps their offsets to each other.
        frame->pts = pts == AV_NOPTS_VALUE
                         ? AV_NOPTS_VALUE
                         : pts - av_rescale_q(origin_, AV_TIME_BASE_Q, in.timeBase);
        // The source takes over the frame's reference, and the push flag runs it through the
        // filters at once, so that drain can fetch the result.
        check(av_buffersrc_add_frame_flags(in.source, frame, AV_BUFFERSRC_FLAG_PUSH),
              "Audio filtering failed");
        av_frame_unref(frame);
    }
}

// EAGAIN means the filters need more input, EOF that all is out. The frame is lent to `onFrame`
// for the length of the call.
void AudioGraph::drain(const std::function<void(const AVFrame*)>& onFrame) {
    while (true) {
        const int rc = av_buffersink_get_frame(sink_, out_.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return;
        check(rc, "Audio filtering failed");
        onFrame(out_.get());
        av_frame_unref(out_.get());
    }
}

bool AudioGraph::run(const std::function<void(const AVFrame*)>& onFrame, const StopCheck& stop) {
    auto packet = makePacket();
    auto frame = makeFrame();
    int rc = 0;
    while ((rc = av_read_frame(input_, packet.get())) >= 0) {
        Input* in = nullptr;
        for (auto& candidate : inputs_)
            if (candidate->stream == packet->stream_index)
                in = candidate.get();
        if (in) {
            ++in->packets;
            const int sent = avcodec_send_packet(in->decoder.get(), packet.get());
            if (sent < 0 && sent != AVERROR(EAGAIN))
                in->lastError = sent; // a broken packet: go on with the next one
            feed(*in, frame.get());
        }
        av_packet_unref(packet.get());
        // Draining after each packet keeps filtered sound from piling up in memory and lets a stop
        // take effect within one packet.
        drain(onFrame);
        if (stopRequested(stop))
            return false;
    }
    // Only the end of the file is a normal way out of the loop; a read error must not pass for a
    // shorter recording.
    if (rc != AVERROR_EOF)
        throw MediaError(QStringLiteral("Could not read the sound: %1").arg(errorText(rc)));
    for (auto& in : inputs_) {
        // A null packet makes the decoder release the frames it still holds, which feed then
        // collects.
        avcodec_send_packet(in->decoder.get(), nullptr);
        feed(*in, frame.get());
        // Packets without a single decoded frame are a failure; a stream with no packets at all is
        // accepted and adds no sound.
        if (in->packets > 0 && in->frames == 0)
            throw MediaError(
                QStringLiteral("Could not decode the sound: %1")
                    .arg(errorText(in->lastError ? in->lastError : AVERROR_INVALIDDATA)));
        // A null frame marks the end of this source. Without it, filters that wait for more input,
        // such as amix, would keep their last samples and the final drain would miss them.
        check(av_buffersrc_add_frame_flags(in->source, nullptr, 0), "Audio filtering failed");
    }
    drain(onFrame);
    return !stopRequested(stop);
}

} // namespace FFmpeg
