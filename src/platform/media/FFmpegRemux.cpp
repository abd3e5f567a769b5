// MediaRemux over FFmpeg: demux each input through the file protocol, shift its time
// stamps to follow the inputs before it, and mux the packets as they are.
#include "platform/media/MediaRemux.h"

#include "platform/media/FFmpegSupport.h"
#include "platform/media/MediaError.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace {

struct OutputTrack {
    AVStream* stream = nullptr;
    AVMediaType type = AVMEDIA_TYPE_UNKNOWN;
    AVCodecID codec = AV_CODEC_ID_NONE;
    int64_t lastDts = AV_NOPTS_VALUE;
};

class Concatenation {
public:
    explicit Concatenation(const QString& output)
        : path_(output)
        , packet_(FFmpeg::makePacket()) {}

    ~Concatenation() {
        if (output_ && !done_) {
            output_.reset();
            QFile::remove(path_);
        }
    }

    // Copies one input after what is there already; returns its seconds.
    double append(const QString& input) {
        if (!QFileInfo(input).isFile())
            return 0;
        FFmpeg::InputPtr in;
        try {
            in = FFmpeg::openInput(input);
        } catch (const MediaError&) {
            return 0; // unreadable or empty: counts nothing
        }
        if (!output_)
            open(in.get());

        // Which output track each input stream goes to; -1: left out.
        std::vector<int> map(in->nb_streams, -1);
        for (unsigned i = 0; i < in->nb_streams && i < tracks_.size(); ++i) {
            const AVCodecParameters* p = in->streams[i]->codecpar;
            if (p->codec_type == tracks_[i].type && p->codec_id == tracks_[i].codec)
                map[i] = int(i);
        }
        // The input's own start (its earliest time stamp) lands on the cursor.
        const double start =
            in->start_time != AV_NOPTS_VALUE ? double(in->start_time) / AV_TIME_BASE : 0.0;

        // Each stream's packet is held until the next one, so that the last one can be made
        // to last to the stream's recorded end: a fragmented movie states the length of
        // every sample, but a reader reports the last one as one frame.
        std::vector<FFmpeg::PacketPtr> held(in->nb_streams);
        double end = cursor_;
        bool complete = false;
        while (true) {
            const int rc = av_read_frame(in.get(), packet_.get());
            if (rc < 0) {
                // The end, or a truncated last fragment: the input ends here, and a cut-off
                // input's stated length is not to be trusted.
                complete = rc == AVERROR_EOF;
                break;
            }
            const int index = packet_->stream_index;
            if (index < 0 || index >= int(map.size()) || map[index] < 0 ||
                packet_->dts == AV_NOPTS_VALUE) {
                av_packet_unref(packet_.get());
                continue;
            }
            if (held[index])
                end = std::max(end, write(in.get(), *held[index], start, false));
            else
                held[index] = FFmpeg::makePacket();
            av_packet_unref(held[index].get());
            av_packet_move_ref(held[index].get(), packet_.get());
        }
        av_packet_unref(packet_.get());
        for (auto& packet : held)
            if (packet && packet->data)
                end = std::max(end, write(in.get(), *packet, start, complete));
        const double seconds = std::max(0.0, end - cursor_);
        cursor_ = std::max(cursor_, end);
        return seconds;
    }

    // Writes one packet of `in` shifted to follow what came before; gives the time in
    // seconds at which it ends.
    double write(AVFormatContext* in, AVPacket& packet, double start, bool last) {
        const AVStream* source = in->streams[packet.stream_index];
        OutputTrack& track = tracks_[packet.stream_index];
        const AVRational inBase = source->time_base;
        if (last && source->duration != AV_NOPTS_VALUE && source->duration > 0 &&
            packet.pts != AV_NOPTS_VALUE) {
            const int64_t first = source->start_time != AV_NOPTS_VALUE ? source->start_time : 0;
            packet.duration = std::max(packet.duration, first + source->duration - packet.pts);
        }
        const int64_t shift =
            av_rescale_q(std::llround((cursor_ - start) * 1e6), AVRational{1, 1000000}, inBase);
        packet.dts += shift;
        if (packet.pts != AV_NOPTS_VALUE)
            packet.pts += shift;
        const AVRational outBase = track.stream->time_base;
        av_packet_rescale_ts(&packet, inBase, outBase);
        // A sample that would go back in time (an encoder's priming packet that lies before
        // the input's start) is left out rather than break the track.
        if (track.lastDts != AV_NOPTS_VALUE && packet.dts <= track.lastDts) {
            av_packet_unref(&packet);
            return cursor_;
        }
        track.lastDts = packet.dts;
        const int64_t from = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
        const double ends = double(from + std::max<int64_t>(packet.duration, 0)) * av_q2d(outBase);
        packet.stream_index = track.stream->index;
        packet.pos = -1;
        FFmpeg::check(av_interleaved_write_frame(output_.get(), &packet),
                      "Could not write the movie");
        wrote_ = true;
        return ends;
    }

    void finish() {
        if (!output_)
            return;
        if (!wrote_) {
            output_.reset();
            QFile::remove(path_);
            return;
        }
        FFmpeg::check(av_write_trailer(output_.get()), "Could not finish the movie");
        FFmpeg::check(avio_closep(&output_->pb), "Could not finish the movie");
        done_ = true;
    }

private:
    void open(AVFormatContext* in) {
        // Owner-only, like every recording file; FFmpeg then writes into it.
        FFmpeg::createPrivateFile(path_);
        output_ = FFmpeg::makeOutput("mp4", path_);
        for (unsigned i = 0; i < in->nb_streams; ++i) {
            const AVStream* source = in->streams[i];
            AVStream* stream = avformat_new_stream(output_.get(), nullptr);
            if (!stream)
                throw MediaError(QStringLiteral("Out of memory"));
            FFmpeg::check(avcodec_parameters_copy(stream->codecpar, source->codecpar),
                          "Could not copy the stream");
            const AVCodecID id = source->codecpar->codec_id;
            // The tags of the source container may not suit MPEG-4; HEVC keeps the tag
            // players expect.
            stream->codecpar->codec_tag = id == AV_CODEC_ID_HEVC ? MKTAG('h', 'v', 'c', '1') : 0;
            stream->time_base = source->time_base;
            if (const uint8_t* matrix =
                    av_stream_get_side_data(source, AV_PKT_DATA_DISPLAYMATRIX, nullptr)) {
                uint8_t* copy =
                    av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, sizeof(int32_t) * 9);
                if (copy)
                    std::copy(matrix, matrix + sizeof(int32_t) * 9, copy);
            }
            tracks_.push_back({stream, source->codecpar->codec_type, id, AV_NOPTS_VALUE});
        }
        FFmpeg::openOutputFile(output_.get(), path_);
        FFmpeg::check(avformat_write_header(output_.get(), nullptr), "Could not write the movie");
    }

    QString path_;
    FFmpeg::OutputPtr output_;
    FFmpeg::PacketPtr packet_;
    std::vector<OutputTrack> tracks_;
    double cursor_ = 0; // seconds written so far
    bool wrote_ = false;
    bool done_ = false;
};

} // namespace

namespace MediaRemux {

std::vector<double> concatenate(const QStringList& inputs, const QString& output) {
    Concatenation concatenation(output);
    std::vector<double> durations;
    for (const QString& input : inputs)
        durations.push_back(concatenation.append(input));
    concatenation.finish();
    return durations;
}

} // namespace MediaRemux
