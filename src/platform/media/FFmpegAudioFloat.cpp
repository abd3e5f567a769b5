// The float-sample readers of AudioDecoder, on libavfilter graphs.
#include "platform/media/AudioDecoder.h"

#include "platform/media/FFmpegAudioGraph.h"
#include "platform/media/FFmpegSupport.h"
#include "platform/media/MediaError.h"

namespace AudioDecoder {

namespace {

// A position in this list is the track number callers use: with video at stream 0 and sound at 1
// and 2, the result is {1, 2} and track 1 means stream 2.
std::vector<int> audioStreams(const AVFormatContext* input) {
    std::vector<int> streams;
    for (unsigned i = 0; i < input->nb_streams; ++i)
        if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            streams.push_back(int(i));
    return streams;
}

// Prefers the stream's own length, then the container's, which is already in microseconds; 0 means
// that neither is known.
double seconds(const AVFormatContext* input, const AVStream* stream) {
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        return double(av_rescale_q(stream->duration, stream->time_base, AVRational{1, 1000000})) /
               1e6;
    if (input->duration != AV_NOPTS_VALUE && input->duration > 0)
        return double(input->duration) / 1e6;
    return 0;
}

} // namespace

FileInfo probe(const QString& path) {
    const FFmpeg::InputPtr input = FFmpeg::openInput(path);
    FileInfo info;
    info.container = QString::fromUtf8(input->iformat->name);
    for (const int index : audioStreams(input.get())) {
        const AVStream* stream = input->streams[index];
        TrackInfo track;
        track.codec = QString::fromUtf8(avcodec_get_name(stream->codecpar->codec_id));
        track.sampleRate = stream->codecpar->sample_rate;
        track.channels = stream->codecpar->ch_layout.nb_channels;
        track.duration = seconds(input.get(), stream);
        // The stream's own length is rescaled in integers, which avoids rounding through seconds.
        // Otherwise the count is estimated: 1.5 s at 44100 gives 66150, and an unknown length or
        // rate gives 0.
        if (track.sampleRate > 0 && stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
            track.frames =
                av_rescale_q(stream->duration, stream->time_base, AVRational{1, track.sampleRate});
        else
            track.frames = int64_t(track.duration * track.sampleRate + 0.5);
        info.tracks.push_back(track);
    }
    return info;
}

// Returns false when `stop` ended the run early. A file without sound counts as complete, though
// the sink is not called.
bool decodeMixedFloat(const QString& path, int sampleRate, const FloatSink& sink,
                      const StopCheck& stop) {
    if (sampleRate <= 0)
        throw MediaError(QStringLiteral("Invalid sample rate"));
    const FFmpeg::InputPtr input = FFmpeg::openInput(path);
    const std::vector<int> streams = audioStreams(input.get());
    if (streams.empty())
        return true;
    // Each track is resampled on the file's clock from 0 (async fills gaps and the time
    // before its first sound with silence), made mono, then the tracks are summed.
    const std::string rate = std::to_string(sampleRate);
    // For two streams at 16000 this builds
    // [in0]aresample=16000…[m0];[in1]aresample=16000…[m1];[m0][m1]amix=inputs=2…[out]. The labels
    // in0, in1 and out must match the names AudioGraph gives its ends.
    std::string description;
    for (size_t k = 0; k < streams.size(); ++k)
        description += "[in" + std::to_string(k) + "]aresample=" + rate +
                       ":async=1:first_pts=0,aformat=sample_fmts=flt:channel_layouts=mono[m" +
                       std::to_string(k) + "];";
    for (size_t k = 0; k < streams.size(); ++k)
        description += "[m" + std::to_string(k) + "]";
    // A single track goes straight to the final aformat. With normalize=0 the tracks are added
    // without being divided by their number, so two samples of 0.8 give 1.6 and the sink can
    // receive values beyond ±1. The longest track sets the length.
    if (streams.size() > 1)
        description += "amix=inputs=" + std::to_string(streams.size()) +
                       ":duration=longest:dropout_transition=0:normalize=0,";
    description += "aformat=sample_fmts=flt:channel_layouts=mono[out]";
    FFmpeg::AudioGraph graph(input.get(), streams, description);
    // Mono packed float lies wholly in data[0]. The graph releases the frame after the callback,
    // so the sink must copy what it wants to keep.
    return graph.run(
        [&sink](const AVFrame* frame) {
            sink(reinterpret_cast<const float*>(frame->data[0]), size_t(frame->nb_samples), 1);
        },
        stop);
}

// `track` counts the sound streams from 0, not all streams of the file; a number outside that
// range throws.
bool decodeTrackFloat(const QString& path, int track, const FloatSink& sink,
                      const StopCheck& stop) {
    const FFmpeg::InputPtr input = FFmpeg::openInput(path);
    const std::vector<int> streams = audioStreams(input.get());
    if (track < 0 || size_t(track) >= streams.size())
        throw MediaError(QStringLiteral("The recording has no audio track %1").arg(track));
    // Only the sample format changes: rate and channels stay as in the file, and without
    // aresample's async option gaps in the time stamps are not filled with silence. Packed float
    // means interleaved channels, so data[0] holds nb_samples times nb_channels values.
    FFmpeg::AudioGraph graph(input.get(), {streams[size_t(track)]},
                             "[in0]aformat=sample_fmts=flt[out]");
    return graph.run(
        [&sink](const AVFrame* frame) {
            sink(reinterpret_cast<const float*>(frame->data[0]), size_t(frame->nb_samples),
                 frame->ch_layout.nb_channels);
        },
        stop);
}

} // namespace AudioDecoder
