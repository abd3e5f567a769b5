// VoiceFilter over libavfilter (highpass, equalizer, agate, acompressor) and FFmpeg's AAC
// encoder in an M4A (MPEG-4 audio) file.
#include "platform/media/VoiceFilter.h"

#include "platform/media/FFmpegAudioGraph.h"
#include "platform/media/FFmpegSupport.h"
#include "platform/media/MediaError.h"
#include "platform/media/OutputFile.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cmath>

namespace VoiceFilter {

namespace {

using FFmpeg::check;
using FFmpeg::number;

double linear(double db) {
    return std::pow(10.0, db / 20.0);
}

std::string chain(const Settings& s) {
    const std::string layout = s.channels == 1 ? "mono" : "stereo";
    // agate and acompressor follow the level with a one-pole envelope whose time constant is
    // a quarter of their attack and release options (in ms). Equal options make it a mean:
    // with a fast attack and a slow release it would ride the noise's peaks, and the
    // expander would hardly act on noise that lies below its threshold on average.
    const std::string detector = number(4 * 1000 * s.detectorSeconds);
    // agate in amplitude ("peak") detection expands by its ratio as written; its range (how
    // far it may turn down) is opened to -60 dB so that it keeps expanding. acompressor's
    // make-up gain takes a factor of at least 1.
    return "[in0]aformat=sample_fmts=fltp:channel_layouts=" + layout +
           ",highpass=f=" + number(s.highPassHz) + ",equalizer=f=" + number(s.peakHz) +
           ":t=o:w=" + number(s.peakOctaves) + ":g=" + number(s.peakGainDb) +
           ",agate=threshold=" + number(std::clamp(linear(s.expanderThresholdDb), 0.0, 1.0)) +
           ":ratio=" + number(s.expanderRatio) + ":detection=peak:attack=" + detector +
           ":release=" + detector + ":range=0.001" + ",acompressor=threshold=" +
           number(std::clamp(linear(s.compressorThresholdDb), 0.000976563, 1.0)) +
           ":ratio=" + number(s.compressorRatio) + ":detection=rms:attack=" + detector +
           ":release=" + detector +
           ":makeup=" + number(std::clamp(linear(s.makeUpGainDb), 1.0, 64.0)) +
           ",aformat=sample_fmts=fltp:channel_layouts=" + layout + "[out]";
}

class AacFile {
public:
    AacFile(const QString& path, int sampleRate, int channels, int bitRate, int64_t limit)
        : output_(FFmpeg::makeOutput("ipod", path))
        , limit_(limit > 0 ? limit : INT64_MAX) {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!codec)
            throw MediaError(QStringLiteral("No AAC encoder"));
        encoder_.reset(avcodec_alloc_context3(codec));
        if (!encoder_)
            throw MediaError(QStringLiteral("Out of memory"));
        encoder_->sample_fmt = AV_SAMPLE_FMT_FLTP;
        encoder_->sample_rate = sampleRate;
        av_channel_layout_default(&encoder_->ch_layout, channels);
        encoder_->bit_rate = bitRate;
        encoder_->time_base = AVRational{1, sampleRate};
        encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        check(avcodec_open2(encoder_.get(), codec, nullptr), "Could not start the AAC encoder");
        stream_ = avformat_new_stream(output_.get(), nullptr);
        if (!stream_)
            throw MediaError(QStringLiteral("Out of memory"));
        check(avcodec_parameters_from_context(stream_->codecpar, encoder_.get()),
              "Could not set up the audio track");
        stream_->time_base = encoder_->time_base;
        FFmpeg::openOutputFile(output_.get(), path);
        check(avformat_write_header(output_.get(), nullptr), "Could not write the sound file");
    }

    int frameSize() const { return encoder_->frame_size > 0 ? encoder_->frame_size : 1024; }

    void write(const AVFrame* frame) {
        if (samples_ >= limit_)
            return;
        // The graph's frames are counted again from 0 so the file starts at its first sample.
        FFmpeg::FramePtr copy = FFmpeg::makeFrame();
        check(av_frame_ref(copy.get(), frame), "Out of memory");
        copy->pts = samples_;
        copy->nb_samples = int(std::min<int64_t>(frame->nb_samples, limit_ - samples_));
        samples_ += copy->nb_samples;
        encode(copy.get());
    }

    void finish() {
        encode(nullptr);
        check(av_write_trailer(output_.get()), "Could not finish the sound file");
    }

private:
    void encode(const AVFrame* frame) {
        check(avcodec_send_frame(encoder_.get(), frame), "AAC encoding failed");
        auto packet = FFmpeg::makePacket();
        while (true) {
            const int rc = avcodec_receive_packet(encoder_.get(), packet.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return;
            check(rc, "AAC encoding failed");
            av_packet_rescale_ts(packet.get(), encoder_->time_base, stream_->time_base);
            packet->stream_index = stream_->index;
            check(av_interleaved_write_frame(output_.get(), packet.get()),
                  "Could not write the sound file");
        }
    }

    FFmpeg::OutputPtr output_;
    FFmpeg::CodecPtr encoder_;
    AVStream* stream_ = nullptr;
    int64_t limit_;
    int64_t samples_ = 0;
};

} // namespace

bool render(const QString& source, int track, const Settings& settings, const QString& destination,
            const StopCheck& stop) {
    if (settings.channels < 1 || settings.channels > 2 || settings.bitRate <= 0)
        throw MediaError(QStringLiteral("Invalid sound format"));
    const FFmpeg::InputPtr input = FFmpeg::openInput(source);
    int index = -1;
    for (unsigned i = 0, audio = 0; i < input->nb_streams; ++i)
        if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && int(audio++) == track)
            index = int(i);
    if (index < 0)
        throw MediaError(QStringLiteral("The recording has no audio track %1").arg(track));
    const int rate = input->streams[index]->codecpar->sample_rate;
    if (rate <= 0)
        throw MediaError(QStringLiteral("The sound's format is not known"));

    FFmpeg::AudioGraph graph(input.get(), {index}, chain(settings));
    OutputFile output(destination);
    {
        AacFile file(output.temporaryPath(), rate, settings.channels, settings.bitRate,
                     settings.frames);
        graph.setFrameSize(file.frameSize());
        if (!graph.run([&file](const AVFrame* frame) { file.write(frame); }, stop))
            return false;
        file.finish();
    } // closed before it takes the destination's name
    output.commit();
    return true;
}

} // namespace VoiceFilter
