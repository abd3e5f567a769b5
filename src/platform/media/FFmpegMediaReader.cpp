// MediaReader over libavformat, libavcodec and libswscale.
#include "platform/media/MediaReader.h"

#include "platform/media/FFmpegPictureBuffers.h"
#include "platform/media/FFmpegSupport.h"
#include "platform/media/MediaError.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <QTransform>
#include <algorithm>

namespace {

// Frames count as "at" a time when they start within a millisecond after it, so that
// times computed as i / fps hit the frame stamped at exactly that instant.
constexpr double kEpsilon = 1e-3;
// Further ahead than this, seeking to a key frame beats decoding every frame between (for
// files without an index of their key frames).
constexpr double kSeekAhead = 3.0;
// A frame this close before the one asked is not worth showing in its place.
constexpr double kNearEnough = 0.1;
// While catching up to a frame, frames starting more than this many frame lengths before it
// are decoded only when later frames refer to them.
constexpr double kSkipMargin = 1.5;
// Memory of pictures handed back, kept for the next ones (always one picture's).
constexpr qsizetype kKeptPictureBytes = 32 << 20;

// A header's duration "disagrees by far" with what the packets cover when it is longer than
// this many times that extent plus the slack (a last frame's or audio packet's length).
constexpr double kFarFactor = 1.5;
constexpr double kFarSlack = 2.0;

bool disagreesByFar(double claimed, double extent) {
    return claimed > extent * kFarFactor + kFarSlack;
}

// Where a stream's packets end on its own clock, read from the demuxer's index of packets
// (formats that keep one, such as MPEG-4): the last entry's time plus one frame. None
// without an index.
std::optional<double> indexedEnd(AVStream* s) {
    const int count = avformat_index_get_entries_count(s);
    if (count <= 0)
        return std::nullopt;
    int64_t last = AV_NOPTS_VALUE;
    // The entries are in decoding order; a reordered frame may end a little later, which the
    // slack of disagreesByFar() absorbs.
    for (int i = std::max(0, count - 64); i < count; ++i) {
        const AVIndexEntry* entry = avformat_index_get_entry(s, i);
        if (entry && entry->timestamp != AV_NOPTS_VALUE)
            last = last == AV_NOPTS_VALUE ? entry->timestamp : std::max(last, entry->timestamp);
    }
    if (last == AV_NOPTS_VALUE)
        return std::nullopt;
    const double frame = s->avg_frame_rate.num > 0 && s->avg_frame_rate.den > 0
                             ? 1.0 / av_q2d(s->avg_frame_rate)
                             : 0.0;
    return last * av_q2d(s->time_base) + frame;
}

class FFmpegMediaReader final : public MediaReader {
public:
    explicit FFmpegMediaReader(const QString& path)
        : path_(path) {
        openStreams();
        readProbe();
    }
    ~FFmpegMediaReader() override {
        sws_freeContext(sws_);
        // Pictures still shown elsewhere free their memory when they go.
        pictures_->close();
    }

    const MediaProbe& probe() const override { return probe_; }

    std::optional<QImage> frameAt(double seconds, QSize size, const StopCheck& stop) override {
        if (!probe_.hasVideo)
            return std::nullopt;
        ensureDecoder();
        if (needsSeek(seconds))
            seekTo(seconds);
        target_ = seconds;
        // Frames well before the one asked that no other frame refers to are not decoded.
        catchUp_ = probe_.frameRate > 0 ? seconds - kSkipMargin / probe_.frameRate : -1e300;
        bool reached = advanceTo(seconds, stop);
        if (reached && current_ && currentTime_ + kEpsilon < sentUpTo_) {
            // The frame asked was among those left out (frames further apart than the
            // margin): decoded again, every frame this time.
            catchUp_ = -1e300;
            seekTo(seconds);
            reached = advanceTo(seconds, stop);
        }
        catchUp_ = -1e300;
        if (!reached || !current_)
            return std::nullopt;
        return toImage(current_.get(), size);
    }

    std::optional<QImage> nearFrame(double seconds, QSize size) override {
        if (!probe_.hasVideo)
            return std::nullopt;
        ensureDecoder();
        if (needsSeek(seconds)) {
            seekTo(seconds);
            // The key frame alone, on a decoder without frame threads: those hold the first
            // picture back until several frames are in flight.
            decodeKeyFrame();
        }
        if (!current_) {
            if (!decodeNext())
                return std::nullopt;
            current_ = std::move(next_);
            currentTime_ = nextTime_;
        }
        if (seconds - currentTime_ < kNearEnough)
            return std::nullopt;
        return toImage(current_.get(), size);
    }

    std::optional<QImage> frameAtIndex(int index) override {
        if (!probe_.hasVideo || index < 0)
            return std::nullopt;
        restart();
        ensureDecoder();
        for (int i = 0; i <= index; ++i) {
            if (!decodeNext())
                return std::nullopt;
            current_ = std::move(next_);
            currentTime_ = nextTime_;
        }
        return toImage(current_.get(), {});
    }

    std::vector<double> frameDurations() override {
        std::vector<double> durations;
        if (!probe_.hasVideo)
            return durations;
        restart();
        const AVRational tb = input_->streams[video_]->time_base;
        auto packet = FFmpeg::makePacket();
        while (av_read_frame(input_.get(), packet.get()) >= 0) {
            if (packet->stream_index == video_)
                durations.push_back(packet->duration > 0 ? packet->duration * av_q2d(tb) : 0.0);
            av_packet_unref(packet.get());
        }
        restart();
        return durations;
    }

private:
    void openStreams() {
        input_ = FFmpeg::openInput(path_);
        video_ = -1;
        for (unsigned i = 0; i < input_->nb_streams; ++i) {
            const AVStream* s = input_->streams[i];
            if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
                !(s->disposition & AV_DISPOSITION_ATTACHED_PIC) && s->codecpar->width > 0 &&
                s->codecpar->height > 0 && avcodec_find_decoder(s->codecpar->codec_id)) {
                video_ = static_cast<int>(i);
                break;
            }
        }
        origin_ =
            input_->start_time != AV_NOPTS_VALUE ? input_->start_time / double(AV_TIME_BASE) : 0.0;
    }

    // The start of a stream on the file's clock, and its end as its header says unless the
    // packets it indexes end far sooner (a header that lies about its length).
    double streamStart(const AVStream* s) const {
        return s->start_time != AV_NOPTS_VALUE ? s->start_time * av_q2d(s->time_base) : origin_;
    }
    std::optional<double> streamEnd(AVStream* s) const {
        const double start = streamStart(s);
        std::optional<double> end;
        if (s->duration != AV_NOPTS_VALUE && s->duration > 0)
            end = start + s->duration * av_q2d(s->time_base);
        if (const auto indexed = indexedEnd(s);
            indexed && (!end || disagreesByFar(*end - start, *indexed - start)))
            end = std::max(start, *indexed);
        return end;
    }

    void readProbe() {
        double duration = 0;
        if (input_->duration != AV_NOPTS_VALUE && input_->duration > 0)
            duration = input_->duration / double(AV_TIME_BASE);
        double streamsEnd = 0;
        bool streamsKnown = false;
        for (unsigned i = 0; i < input_->nb_streams; ++i) {
            AVStream* s = input_->streams[i];
            if (s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
                probe_.hasAudio = true;
            if (s->codecpar->codec_type != AVMEDIA_TYPE_AUDIO &&
                s->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
                continue;
            if (const auto end = streamEnd(s)) {
                streamsEnd = std::max(streamsEnd, *end - origin_);
                streamsKnown = true;
            }
        }
        // The container's duration stands unless its streams end far sooner: a movie is as
        // long as the media in it, whatever its header claims.
        if (streamsKnown &&
            (input_->duration == AV_NOPTS_VALUE || disagreesByFar(duration, streamsEnd)))
            duration = streamsEnd;
        probe_.duration = duration;
        probe_.origin = origin_;
        for (unsigned i = 0; i < input_->nb_streams; ++i)
            if (input_->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
                probe_.audio.push_back(streamProbe(int(i)));
        if (video_ >= 0)
            probe_.video = streamProbe(video_);
        if (video_ >= 0) {
            const AVStream* s = input_->streams[video_];
            probe_.hasVideo = true;
            probe_.naturalSize = QSize(s->codecpar->width, s->codecpar->height);
            probe_.rotation = FFmpeg::displayRotation(s);
            if (s->avg_frame_rate.num > 0 && s->avg_frame_rate.den > 0)
                probe_.frameRate = av_q2d(s->avg_frame_rate);
        }
    }

    // The span a stream's media covers on the file's clock, from the container's timing:
    // its start time and its own duration, or the container's end when it gives none.
    MediaStreamProbe streamProbe(int index) const {
        AVStream* s = input_->streams[index];
        MediaStreamProbe stream;
        stream.index = index;
        const double start = streamStart(s);
        const double end = streamEnd(s).value_or(origin_ + probe_.duration);
        stream.range = {start, std::max(start, end)};
        if (start > 0)
            stream.segments.push_back({true, {}, {0, start}});
        if (stream.range.length() > 0)
            stream.segments.push_back({false, stream.range, stream.range});
        return stream;
    }

    // Decodes forward until the next frame starts after `seconds`. False when `stop` ended
    // it first.
    bool advanceTo(double seconds, const StopCheck& stop = {}) {
        while (true) {
            if (stopRequested(stop))
                return false;
            if (!next_ && !decodeNext())
                break;
            if (next_ && (nextTime_ <= seconds + kEpsilon || !current_)) {
                current_ = std::move(next_);
                currentTime_ = nextTime_;
                continue;
            }
            break;
        }
        return true;
    }

    // After a seek: the first video packet (a key frame) decoded on its own into current_,
    // and kept to be sent to the frame-threaded decoder as well, which goes on from it.
    void decodeKeyFrame() {
        if (!keyDecoder_) {
            keyDecoder_ = FFmpeg::openDecoder(input_.get(), video_, 1);
            held_ = FFmpeg::makePacket();
        }
        while (av_read_frame(input_.get(), held_.get()) >= 0) {
            if (held_->stream_index != video_) {
                av_packet_unref(held_.get());
                continue;
            }
            holding_ = true;
            avcodec_flush_buffers(keyDecoder_.get());
            auto frame = FFmpeg::makeFrame();
            if (avcodec_send_packet(keyDecoder_.get(), held_.get()) >= 0 &&
                avcodec_send_packet(keyDecoder_.get(), nullptr) >= 0 &&
                avcodec_receive_frame(keyDecoder_.get(), frame.get()) == 0) {
                current_ = std::move(frame);
                currentTime_ = frameTime(current_.get());
            }
            return;
        }
    }

    double frameTime(const AVFrame* frame) {
        const AVRational tb = input_->streams[video_]->time_base;
        const int64_t pts = frame->best_effort_timestamp;
        double t = pts != AV_NOPTS_VALUE ? pts * av_q2d(tb) - origin_ : lastTime_;
        if (pts == AV_NOPTS_VALUE && probe_.frameRate > 0)
            t += 1.0 / probe_.frameRate;
        lastTime_ = t;
        return t;
    }

    void ensureDecoder() {
        if (!decoder_) {
            decoder_ = FFmpeg::openDecoder(input_.get(), video_);
            packet_ = FFmpeg::makePacket();
        }
    }

    // Back to the first frame with a fresh demuxer: works for every format, including
    // those that cannot seek.
    void restart() {
        decoder_.reset();
        current_.reset();
        next_.reset();
        flushed_ = false;
        openStreams();
        fresh_ = true;
    }

    // Whether reaching the frame at `seconds` takes a seek: it lies behind the frame at hand,
    // or a key frame lies between (decoding from there is shorter than decoding every frame
    // up to it). Files without an index of key frames seek when the frame is far ahead.
    bool needsSeek(double seconds) const {
        const double from = current_ ? currentTime_ : (fresh_ ? 0.0 : -1.0);
        if (from < 0 || (current_ && seconds + kEpsilon < currentTime_))
            return true;
        if (const auto key = keyFrameBefore(seconds))
            return *key > from + kEpsilon;
        return seconds - from > kSeekAhead;
    }

    // The time of the last key frame at or before `seconds`, from the demuxer's index; none
    // without one.
    std::optional<double> keyFrameBefore(double seconds) const {
        AVStream* s = input_->streams[video_];
        const int64_t ts = av_rescale_q(static_cast<int64_t>((seconds + origin_) * AV_TIME_BASE),
                                        AV_TIME_BASE_Q, s->time_base);
        const int at = av_index_search_timestamp(s, ts, AVSEEK_FLAG_BACKWARD);
        const AVIndexEntry* entry = at >= 0 ? avformat_index_get_entry(s, at) : nullptr;
        if (!entry || entry->timestamp == AV_NOPTS_VALUE || !(entry->flags & AVINDEX_KEYFRAME))
            return std::nullopt;
        return entry->timestamp * av_q2d(s->time_base) - origin_;
    }

    void seekTo(double seconds) {
        const AVStream* s = input_->streams[video_];
        const int64_t ts = av_rescale_q(static_cast<int64_t>((seconds + origin_) * AV_TIME_BASE),
                                        AV_TIME_BASE_Q, s->time_base);
        if (av_seek_frame(input_.get(), video_, ts, AVSEEK_FLAG_BACKWARD) < 0) {
            restart();
            ensureDecoder();
            return;
        }
        avcodec_flush_buffers(decoder_.get());
        current_.reset();
        next_.reset();
        flushed_ = false;
        fresh_ = false;
        dropHeld();
        sentUpTo_ = -1e300;
    }

    void dropHeld() {
        if (holding_)
            av_packet_unref(held_.get());
        holding_ = false;
    }

    // Decodes the next video frame into next_. False at the end of the stream.
    bool decodeNext() {
        auto frame = FFmpeg::makeFrame();
        while (true) {
            const int rc = avcodec_receive_frame(decoder_.get(), frame.get());
            if (rc == 0) {
                nextTime_ = frameTime(frame.get());
                next_ = std::move(frame);
                return true;
            }
            if (rc == AVERROR_EOF)
                return false;
            if (rc != AVERROR(EAGAIN))
                continue; // a broken frame: go on with the next one
            if (flushed_)
                return false;
            const int read = holding_ ? 0 : av_read_frame(input_.get(), packet_.get());
            if (holding_) {
                av_packet_move_ref(packet_.get(), held_.get());
                holding_ = false;
            }
            if (read < 0) {
                avcodec_send_packet(decoder_.get(), nullptr);
                flushed_ = true;
                continue;
            }
            if (packet_->stream_index == video_)
                send(packet_.get());
            av_packet_unref(packet_.get());
        }
    }

    // Sends a video packet to the decoder (bad packets are skipped). While catching up to a
    // frame, a packet well before it is decoded only when other frames refer to it.
    void send(const AVPacket* packet) {
        const AVRational tb = input_->streams[video_]->time_base;
        const bool timed = packet->pts != AV_NOPTS_VALUE;
        const double t = timed ? packet->pts * av_q2d(tb) - origin_ : 0;
        const bool skippable = timed && t < catchUp_;
        if (timed && t <= target_ + kEpsilon)
            sentUpTo_ = std::max(sentUpTo_, t);
        decoder_->skip_frame = skippable ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
        avcodec_send_packet(decoder_.get(), packet);
        decoder_->skip_frame = AVDISCARD_DEFAULT;
    }

    // The picture of a decoded frame. A still stretch of a screen recording decodes to the
    // same picture frame after frame: the one made last is handed out again, not converted
    // again.
    QImage toImage(const AVFrame* frame, QSize upright) {
        if (shown_ && shownSize_ == upright && FFmpeg::samePicture(shown_.get(), frame))
            return shownImage_;
        QImage image = converted(frame, upright);
        shown_.reset(av_frame_clone(frame));
        shownSize_ = upright;
        shownImage_ = image;
        return image;
    }

    QImage converted(const AVFrame* frame, QSize upright) {
        const int rotation = probe_.rotation;
        const bool sideways = rotation == 90 || rotation == 270;
        QSize target = upright.isValid() && !upright.isEmpty()
                           ? upright
                           : (sideways ? QSize(frame->height, frame->width)
                                       : QSize(frame->width, frame->height));
        if (sideways)
            target.transpose();
        sws_ = sws_getCachedContext(sws_, frame->width, frame->height,
                                    static_cast<AVPixelFormat>(frame->format), target.width(),
                                    target.height(), AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr,
                                    nullptr);
        if (!sws_)
            throw MediaError(QStringLiteral("Unsupported video frame format"));
        const int* coefficients = sws_getCoefficients(
            frame->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT);
        sws_setColorspaceDetails(sws_, coefficients, frame->color_range == AVCOL_RANGE_JPEG,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
        QImage image =
            FFmpeg::scaledImage(sws_, frame, target, QImage::Format_ARGB32, pictures_.get());
        if (rotation != 0)
            image = image.transformed(QTransform().rotate(rotation));
        return image;
    }

    QString path_;
    FFmpeg::InputPtr input_;
    FFmpeg::CodecPtr decoder_;
    FFmpeg::CodecPtr keyDecoder_; // one thread, for a key frame shown at once
    FFmpeg::PacketPtr packet_;
    FFmpeg::PacketPtr held_; // the key frame's packet, not yet sent to decoder_
    bool holding_ = false;
    // While catching up: frames starting before catchUp_ that no other frame refers to are
    // left out; sentUpTo_ is the latest start at or before target_ (the time asked) among
    // the frames sent since the seek: the frame shown must start there.
    double catchUp_ = -1e300, sentUpTo_ = -1e300, target_ = 0;
    FFmpeg::FramePtr current_, next_;
    double currentTime_ = 0, nextTime_ = 0, lastTime_ = 0, origin_ = 0;
    bool flushed_ = false;
    bool fresh_ = true; // positioned at the start, nothing decoded since opening
    int video_ = -1;
    MediaProbe probe_;
    SwsContext* sws_ = nullptr;
    // The frame last turned into a picture, the size asked for it, and the picture.
    FFmpeg::FramePtr shown_;
    QSize shownSize_;
    QImage shownImage_;
    // The memory of the pictures handed out, used again once they are gone.
    std::shared_ptr<FFmpeg::PictureBuffers> pictures_ =
        FFmpeg::PictureBuffers::create(kKeptPictureBytes);
};

} // namespace

std::unique_ptr<MediaReader> MediaReader::open(const QString& path) {
    return std::make_unique<FFmpegMediaReader>(path);
}
