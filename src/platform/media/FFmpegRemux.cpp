// MediaRemux over FFmpeg: demux each input through the file protocol, shift its time
// stamps to follow the inputs before it, and mux the packets as they are; sound MPEG-4
// cannot hold is decoded and encoded as AAC on the way.
#include "platform/media/MediaRemux.h"

#include "platform/media/FFmpegAacEncoder.h"
#include "platform/media/FFmpegSupport.h"
#include "platform/media/MediaError.h"
#include "platform/media/MediaTranscoder.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace {

// Video MPEG-4 cannot hold: the movie has to be encoded again.
class VideoNotCopied : public MediaError {
public:
    VideoNotCopied()
        : MediaError(QStringLiteral("This video cannot be copied into an MPEG-4 file")) {}
};

bool mp4Holds(const AVOutputFormat* format, AVCodecID codec) {
    return avformat_query_codec(format, codec, FF_COMPLIANCE_NORMAL) == 1;
}

struct OutputTrack {
    int input = -1; // the stream's index in the inputs
    AVStream* stream = nullptr;
    AVMediaType type = AVMEDIA_TYPE_UNKNOWN;
    AVCodecID codec = AV_CODEC_ID_NONE;
    int64_t lastDts = AV_NOPTS_VALUE;
    // Sound MPEG-4 cannot hold: decoded, and encoded again as AAC from `aacStart`
    // (output seconds of its first sample).
    FFmpeg::CodecPtr decoder;
    std::unique_ptr<FFmpeg::AacEncoder> aac;
    std::optional<double> aacStart;
    double end = 0; // output seconds the encoded sound reaches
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
        for (size_t t = 0; t < tracks_.size(); ++t) {
            const int i = tracks_[t].input;
            if (i >= int(in->nb_streams))
                continue;
            const AVCodecParameters* p = in->streams[i]->codecpar;
            if (p->codec_type == tracks_[t].type && p->codec_id == tracks_[t].codec)
                map[size_t(i)] = int(t);
        }
        // The input's own start (its earliest time stamp) lands on the cursor.
        const double start =
            in->start_time != AV_NOPTS_VALUE ? double(in->start_time) / AV_TIME_BASE : 0.0;

        // Each stream's packet is held until the next one, so that the last one can be made
        // to last to the stream's recorded end: a fragmented movie states the length of
        // every sample, but a reader reports the last one as one frame.
        std::vector<FFmpeg::PacketPtr> held(in->nb_streams);
        // Packets read without a decoding time, per stream, until the first that has one.
        std::vector<std::vector<FFmpeg::PacketPtr>> undated(in->nb_streams);
        double end = cursor_;
        bool complete = false;
        // Hands one dated packet on: encoded again, or held until the next one.
        const auto take = [&](AVPacket& packet) {
            const int index = packet.stream_index;
            if (tracks_[size_t(map[size_t(index)])].aac) {
                end = std::max(end, convert(in.get(), packet, start, map[size_t(index)]));
                av_packet_unref(&packet);
                return;
            }
            if (held[index])
                end = std::max(end, write(in.get(), *held[index], start, false));
            else
                held[index] = FFmpeg::makePacket();
            av_packet_unref(held[index].get());
            av_packet_move_ref(held[index].get(), &packet);
        };
        while (true) {
            const int rc = av_read_frame(in.get(), packet_.get());
            if (rc < 0) {
                // The end, or a truncated last fragment: the input ends here, and a cut-off
                // input's stated length is not to be trusted.
                complete = rc == AVERROR_EOF;
                break;
            }
            const int index = packet_->stream_index;
            // A sample cut off by the end of a crashed segment's file reads short and marked
            // corrupt: it would not decode, so it is left out.
            if ((packet_->flags & AV_PKT_FLAG_CORRUPT) != 0) {
                av_packet_unref(packet_.get());
                continue;
            }
            if (index < 0 || index >= int(map.size()) || map[index] < 0 ||
                (packet_->dts == AV_NOPTS_VALUE && packet_->pts == AV_NOPTS_VALUE)) {
                av_packet_unref(packet_.get());
                continue;
            }
            if (packet_->dts == AV_NOPTS_VALUE) {
                // Matroska leaves the decoding time of the first reordered pictures out; they
                // wait for the first packet that has one.
                FFmpeg::PacketPtr waiting = FFmpeg::makePacket();
                av_packet_move_ref(waiting.get(), packet_.get());
                undated[size_t(index)].push_back(std::move(waiting));
                continue;
            }
            dateBackwards(in->streams[index], undated[size_t(index)], *packet_);
            for (FFmpeg::PacketPtr& waiting : undated[size_t(index)])
                take(*waiting);
            undated[size_t(index)].clear();
            take(*packet_);
        }
        // Streams that never gave a decoding time decode in presentation order.
        for (auto& waiting : undated)
            for (FFmpeg::PacketPtr& packet : waiting) {
                packet->dts = packet->pts;
                take(*packet);
            }
        av_packet_unref(packet_.get());
        for (size_t i = 0; i < held.size(); ++i)
            if (held[i] && held[i]->data)
                end = std::max(end, write(in.get(), *held[i], start, complete));
        // The decoders' last samples belong to this input.
        for (size_t i = 0; i < map.size(); ++i)
            if (map[i] >= 0 && tracks_[size_t(map[i])].aac)
                end = std::max(end, drain(tracks_[size_t(map[i])]));
        const double seconds = std::max(0.0, end - cursor_);
        cursor_ = std::max(cursor_, end);
        return seconds;
    }

    // Gives `waiting` (read before `dated`, without decoding times) the times just before
    // `dated`'s, one frame apart, so that they decode first and in their order.
    static void dateBackwards(const AVStream* stream, std::vector<FFmpeg::PacketPtr>& waiting,
                              const AVPacket& dated) {
        int64_t step = dated.duration;
        if (step <= 0 && stream->avg_frame_rate.num > 0)
            step = av_rescale_q(1, av_inv_q(stream->avg_frame_rate), stream->time_base);
        step = std::max<int64_t>(step, 1);
        const auto count = int64_t(waiting.size());
        for (int64_t i = 0; i < count; ++i)
            waiting[size_t(i)]->dts = dated.dts - (count - i) * step;
    }

    // Writes one packet of `in` shifted to follow what came before; gives the time in
    // seconds at which it ends.
    double write(AVFormatContext* in, AVPacket& packet, double start, bool last) {
        const AVStream* source = in->streams[packet.stream_index];
        OutputTrack& track = tracks_[size_t(trackOf(packet.stream_index))];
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
        mux(packet);
        return ends;
    }

    // Decodes one packet of sound MPEG-4 cannot hold and encodes what it gives as AAC;
    // gives the output seconds its samples reach.
    double convert(AVFormatContext* in, const AVPacket& packet, double start, int index) {
        OutputTrack& track = tracks_[size_t(index)];
        if (avcodec_send_packet(track.decoder.get(), &packet) < 0)
            return cursor_; // a damaged packet: its sound is left out
        if (!track.aacStart && packet.pts != AV_NOPTS_VALUE) {
            // The first sample lands where the input's time puts it after the shift.
            const double at =
                double(packet.pts) * av_q2d(in->streams[packet.stream_index]->time_base);
            track.aacStart = std::max(0.0, cursor_ + at - start);
        }
        return receive(track);
    }

    double drain(OutputTrack& track) {
        avcodec_send_packet(track.decoder.get(), nullptr);
        const double end = receive(track);
        avcodec_flush_buffers(track.decoder.get());
        return end;
    }

    double receive(OutputTrack& track) {
        auto frame = FFmpeg::makeFrame();
        while (avcodec_receive_frame(track.decoder.get(), frame.get()) == 0) {
            track.aac->write(frame.get(), [&](AVPacket* out) { muxConverted(track, out); });
            av_frame_unref(frame.get());
        }
        return track.end;
    }

    void muxConverted(OutputTrack& track, AVPacket* packet) {
        const AVRational base = track.stream->time_base;
        const int64_t shift = std::llround(track.aacStart.value_or(0) / av_q2d(base));
        packet->pts += shift;
        packet->dts += shift;
        track.lastDts = packet->dts;
        track.end = std::max(track.end, double(packet->pts + packet->duration) * av_q2d(base));
        mux(*packet);
    }

    void mux(AVPacket& packet) {
        FFmpeg::check(av_interleaved_write_frame(output_.get(), &packet),
                      "Could not write the movie");
        wrote_ = true;
    }

    int trackOf(int input) const {
        for (size_t t = 0; t < tracks_.size(); ++t)
            if (tracks_[t].input == input)
                return int(t);
        return -1;
    }

    void finish() {
        if (!output_)
            return;
        for (OutputTrack& track : tracks_)
            if (track.aac)
                track.aac->finish([&](AVPacket* packet) { muxConverted(track, packet); });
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
            const AVCodecParameters* p = source->codecpar;
            // Pictures and sound only: data, time code and subtitle tracks (which cameras
            // and other containers add) are left out, as are cover pictures.
            const bool video = p->codec_type == AVMEDIA_TYPE_VIDEO &&
                               !(source->disposition & AV_DISPOSITION_ATTACHED_PIC);
            if (!video && p->codec_type != AVMEDIA_TYPE_AUDIO)
                continue;
            OutputTrack track;
            track.input = int(i);
            track.type = p->codec_type;
            track.codec = p->codec_id;
            if (!mp4Holds(output_->oformat, p->codec_id)) {
                if (video)
                    throw VideoNotCopied();
                try {
                    track.decoder = FFmpeg::openDecoder(in, int(i));
                } catch (const MediaError&) {
                    continue; // sound nothing here can decode is left out
                }
                track.aac =
                    std::make_unique<FFmpeg::AacEncoder>(output_.get(), track.decoder->sample_rate,
                                                         track.decoder->ch_layout.nb_channels);
                track.stream = track.aac->stream();
                tracks_.push_back(std::move(track));
                continue;
            }
            AVStream* stream = avformat_new_stream(output_.get(), nullptr);
            if (!stream)
                throw MediaError(QStringLiteral("Out of memory"));
            FFmpeg::check(avcodec_parameters_copy(stream->codecpar, p),
                          "Could not copy the stream");
            const AVCodecID id = p->codec_id;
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
            track.stream = stream;
            tracks_.push_back(std::move(track));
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

bool toMP4(const QString& input, const QString& output) {
    try {
        concatenate({input}, output);
    } catch (const VideoNotCopied&) {
        // Pictures MPEG-4 cannot carry as they are (VP8, Theora, ...) are encoded again,
        // with the sound as AAC.
        try {
            TranscodeOptions options;
            options.preset = "veryfast";
            MediaTranscoder::toMP4(input, output, options, {});
            QFile::setPermissions(output, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        } catch (const MediaError&) {
            QFile::remove(output);
            return false;
        }
    }
    return QFileInfo(output).isFile();
}

} // namespace MediaRemux
