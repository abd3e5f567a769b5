// MediaRemux::cutVideo over FFmpeg: seek near each piece's start, skip to its first key
// frame, and mux the packets as they are with their time stamps moved to the piece's place.
#include "platform/media/FFmpegSupport.h"
#include "platform/media/MediaError.h"
#include "platform/media/MediaRemux.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Copies the pieces' packets without decoding them. The output is opened by the first packet
// written, so pieces that yield none leave whatever is at the path untouched.
class VideoCut {
public:
    VideoCut(const QString& input, const QString& output)
        : path_(output)
        , in_(FFmpeg::openInput(input))
        , packet_(FFmpeg::makePacket()) {
        index_ = av_find_best_stream(in_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (index_ < 0)
            return;
        const AVStream* stream = in_->streams[index_];
        base_ = stream->time_base;
        // Piece times count from the stream's first time stamp, which need not be zero.
        first_ = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    }

    // A begun but unfinished movie is deleted, for instance after an exception; the muxer is
    // released first, so the file is closed by then.
    ~VideoCut() {
        if (output_ && !done_) {
            output_.reset();
            QFile::remove(path_);
        }
    }

    bool hasVideo() const { return index_ >= 0; }

    void copy(const MediaRemux::Piece& piece) {
        const int64_t from = first_ + toTicks(piece.from);
        const int64_t to = first_ + toTicks(piece.to);
        if (to <= from)
            return;
        // Lands on the key frame at or before `from`; packets before `from` are read past.
        if (av_seek_frame(in_.get(), index_, from, AVSEEK_FLAG_BACKWARD) < 0)
            av_seek_frame(in_.get(), index_, first_, AVSEEK_FLAG_BACKWARD);
        // Moves the piece from its place in the source to piece.at. In milliseconds with first_
        // 100, from 2 s and at 1 s, the shift is 1000 - 2000 = -1000, and a packet at 2500 lands
        // at 2500 - 100 - 1000 = 1400.
        const int64_t shift = toTicks(piece.at) - (from - first_);
        bool started = false;
        while (av_read_frame(in_.get(), packet_.get()) >= 0) {
            AVPacket* p = packet_.get();
            const int64_t pts = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
            if (p->stream_index != index_ || pts == AV_NOPTS_VALUE) {
                av_packet_unref(p);
                continue;
            }
            if (pts >= to) {
                av_packet_unref(p);
                break;
            }
            // A decoder cannot start without a key frame. With key frames at 2 s and 4 s, a piece
            // from 2.1 s begins with the one at 4 s, which keeps its own offset in the piece.
            if (!started && (pts < from || !(p->flags & AV_PKT_FLAG_KEY))) {
                av_packet_unref(p);
                continue;
            }
            started = true;
            write(*p, shift, to);
        }
        av_packet_unref(packet_.get());
    }

    // Returns false when no packet was written. Closing can still fail while flushing buffered
    // data, so done_ is set only after it; until then the destructor removes the file.
    bool finish() {
        if (!output_)
            return false;
        FFmpeg::check(av_write_trailer(output_.get()), "Could not finish the movie");
        FFmpeg::check(avio_closep(&output_->pb), "Could not finish the movie");
        done_ = true;
        return true;
    }

private:
    int64_t toTicks(double seconds) const {
        // Goes through whole microseconds so that the rescaling is done in integers: 1.5 s in a
        // 1/90000 time base is 135000.
        return av_rescale_q(std::llround(seconds * 1e6), AVRational{1, 1000000}, base_);
    }

    // Consumes the packet: it is either unreferenced here or handed over to
    // av_interleaved_write_frame(), which leaves it blank, so copy() can read into it again.
    void write(AVPacket& packet, int64_t shift, int64_t to) {
        if (!output_)
            open();
        // Still in source ticks, as `to` is, so this must come before the shift: a packet at 4990
        // lasting 33 with `to` at 5000 is shortened to 10.
        const int64_t pts = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
        // The piece's last sample ends at its end, not a frame later.
        if (packet.duration > 0)
            packet.duration = std::min(packet.duration, to - pts);
        packet.pts = packet.pts != AV_NOPTS_VALUE ? packet.pts - first_ + shift : AV_NOPTS_VALUE;
        // A missing decoding time takes the shifted pts, so the order check below has a value to
        // compare.
        packet.dts = packet.dts != AV_NOPTS_VALUE ? packet.dts - first_ + shift : packet.pts;
        // The muxer may change the stream's time base when it writes the header, so the rescaling
        // follows open(). lastDts_ is therefore in output ticks.
        av_packet_rescale_ts(&packet, base_, stream_->time_base);
        // A sample that would go back in time (pieces that touch) is left out rather than
        // break the track.
        if (lastDts_ != AV_NOPTS_VALUE && packet.dts <= lastDts_) {
            av_packet_unref(&packet);
            return;
        }
        lastDts_ = packet.dts;
        packet.stream_index = stream_->index;
        // The byte position belonged to the source file and means nothing in the output.
        packet.pos = -1;
        FFmpeg::check(av_interleaved_write_frame(output_.get(), &packet),
                      "Could not write the movie");
    }

    void open() {
        // Owner-only, like every recording file; FFmpeg then writes into it.
        FFmpeg::createPrivateFile(path_);
        output_ = FFmpeg::makeOutput("mp4", path_);
        const AVStream* source = in_->streams[index_];
        stream_ = avformat_new_stream(output_.get(), nullptr);
        if (!stream_)
            throw MediaError(QStringLiteral("Out of memory"));
        FFmpeg::check(avcodec_parameters_copy(stream_->codecpar, source->codecpar),
                      "Could not copy the stream");
        // The source container's tag may not be valid in MP4; zero lets the muxer choose one.
        stream_->codecpar->codec_tag = 0;
        stream_->time_base = source->time_base;
        FFmpeg::setDisplayRotation(stream_, FFmpeg::displayRotation(source));
        FFmpeg::openOutputFile(output_.get(), path_);
        FFmpeg::check(avformat_write_header(output_.get(), nullptr), "Could not write the movie");
    }

    QString path_;
    FFmpeg::InputPtr in_;
    FFmpeg::PacketPtr packet_;
    int index_ = -1;
    AVRational base_{1, 1};
    int64_t first_ = 0;
    FFmpeg::OutputPtr output_;
    AVStream* stream_ = nullptr;
    int64_t lastDts_ = AV_NOPTS_VALUE;
    bool done_ = false;
};

} // namespace

namespace MediaRemux {

// Pieces should come in the order of their places in the output, since packets at or before the
// last decoding time written are dropped.
bool cutVideo(const QString& input, const std::vector<Piece>& pieces, const QString& output) {
    VideoCut cut(input, output);
    if (!cut.hasVideo())
        return false;
    for (const Piece& piece : pieces)
        cut.copy(piece);
    return cut.finish();
}

} // namespace MediaRemux
