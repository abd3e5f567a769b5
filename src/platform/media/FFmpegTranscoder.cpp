// MediaTranscoder over libavformat/libavcodec: decode, trim, scale and encode again.
#include "platform/media/MediaTranscoder.h"

#include "platform/media/FFmpegMP4Output.h"
#include "platform/media/MediaError.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kEpsilon = 1e-3;
// Cover art is also listed as a video stream, so attached pictures are passed over, as are streams
// this FFmpeg build has no decoder for. Returns -1 when nothing fits.
int firstStream(const AVFormatContext* input, AVMediaType type) {
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* s = input->streams[i];
        if (s->codecpar->codec_type == type && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC) &&
            avcodec_find_decoder(s->codecpar->codec_id))
            return static_cast<int>(i);
    }
    return -1;
}

// One run over one file. The constructor opens both ends and declares the output streams; run()
// then reads packets, feed() decodes them, and takeVideo() and takeAudio() trim by time and hand
// the frames to output_. Times are seconds from the start of the source.
class Transcode {
public:
    Transcode(const QString& source, const QString& destination, const TranscodeOptions& options,
              const std::function<void(double)>& progress)
        : input_(FFmpeg::openInput(source))
        , output_(destination)
        , options_(options)
        , progress_(progress) {
        videoIndex_ = firstStream(input_.get(), AVMEDIA_TYPE_VIDEO);
        if (videoIndex_ < 0)
            throw MediaError(QStringLiteral("The file has no video"));
        audioIndex_ = options.mute ? -1 : firstStream(input_.get(), AVMEDIA_TYPE_AUDIO);
        // Containers may start at a time other than zero. With a start_time of 1400000
        // microseconds the origin is 1.4, and a frame stamped 3.4 s counts as being at 2.0.
        origin_ =
            input_->start_time != AV_NOPTS_VALUE ? input_->start_time / double(AV_TIME_BASE) : 0.0;
        // A negative start becomes 0. Without a length the end is infinite; a negative length
        // gives an empty range, which run() reports as an error.
        start_ = std::max(0.0, options.start);
        end_ = options.length ? start_ + std::max(0.0, *options.length)
                              : std::numeric_limits<double>::infinity();
        const double total = input_->duration > 0 ? input_->duration / double(AV_TIME_BASE) : 0;
        // Used for progress only. Start 2, length 5 and duration 6 give min(7, 6) - 2 = 4; an
        // unknown duration gives 0 or less, and takeVideo() then reports nothing.
        span_ = std::min(end_, total) - start_;
        setUpVideo();
        if (audioIndex_ >= 0)
            setUpAudio();
        output_.begin();
    }

    void run() {
        // Decoding has to begin at a key frame, so the seek goes to or before the start and the
        // take functions drop what comes too early. They filter by time, so the seek's result is
        // not needed.
        if (start_ > 0)
            av_seek_frame(input_.get(), -1, static_cast<int64_t>((start_ + origin_) * AV_TIME_BASE),
                          AVSEEK_FLAG_BACKWARD);
        auto packet = FFmpeg::makePacket();
        while (!(videoDone_ && (audioDone_ || !audio_)) &&
               av_read_frame(input_.get(), packet.get()) >= 0) {
            if (packet->stream_index == videoIndex_ && !videoDone_)
                feed(video_.get(), packet.get(), true);
            else if (audio_ && packet->stream_index == audioIndex_ && !audioDone_)
                feed(audio_.get(), packet.get(), false);
            av_packet_unref(packet.get());
        }
        // A null packet drains the decoder, which may still hold frames back for reordering. This
        // is skipped once the end of the range was passed.
        if (!videoDone_)
            feed(video_.get(), nullptr, true);
        if (audio_ && !audioDone_)
            feed(audio_.get(), nullptr, false);
        if (framesWritten_ == 0)
            throw MediaError(QStringLiteral("The movie has no frames in that range"));
        output_.finish();
        if (progress_)
            progress_(1.0);
    }

private:
    void setUpVideo() {
        const AVStream* s = input_->streams[videoIndex_];
        video_ = FFmpeg::openDecoder(input_.get(), videoIndex_);
        FFmpeg::VideoEncoding encoding;
        const QSize natural(s->codecpar->width, s->codecpar->height);
        const QSize size = options_.size.isEmpty() ? natural : options_.size;
        // 4:2:0 colour needs even sides, so the lowest bit is cleared: 1281x721 becomes 1280x720.
        // The minimum of 2 keeps a side of 1 from becoming 0.
        encoding.size = QSize(std::max(2, size.width() & ~1), std::max(2, size.height() & ~1));
        // takeVideo() computes its time stamps in this same time base, so the two must stay equal.
        encoding.timeBase = s->time_base;
        AVRational rate = av_guess_frame_rate(input_.get(), const_cast<AVStream*>(s), nullptr);
        encoding.frameRate = rate.num > 0 && rate.den > 0 ? rate : AVRational{30, 1};
        encoding.rotation = FFmpeg::displayRotation(s);
        encoding.crf = options_.crf;
        encoding.preset = options_.preset;
        output_.addVideo(encoding);
    }

    void setUpAudio() {
        try {
            audio_ = FFmpeg::openDecoder(input_.get(), audioIndex_);
        } catch (const MediaError&) {
            audio_.reset(); // sound that cannot be decoded is left out, as with mute
            return;
        }
        output_.addAudio(audio_->sample_rate, std::clamp(audio_->ch_layout.nb_channels, 1, 2));
    }

    // One packet may give no frame or several, so frames are received until the decoder has none
    // ready. A null packet starts the drain.
    void feed(AVCodecContext* decoder, const AVPacket* packet, bool isVideo) {
        if (avcodec_send_packet(decoder, packet) < 0 && packet)
            return; // a damaged packet: skip it
        auto frame = FFmpeg::makeFrame();
        while (avcodec_receive_frame(decoder, frame.get()) == 0) {
            if (isVideo)
                takeVideo(frame.get());
            else
                takeAudio(frame.get());
            av_frame_unref(frame.get());
        }
    }

    void takeVideo(const AVFrame* frame) {
        if (videoDone_ || frame->best_effort_timestamp == AV_NOPTS_VALUE)
            return;
        const AVRational tb = input_->streams[videoIndex_]->time_base;
        const double t = frame->best_effort_timestamp * av_q2d(tb) - origin_;
        if (t < start_ - kEpsilon)
            return;
        if (t >= end_ - kEpsilon) {
            videoDone_ = true;
            return;
        }
        // Moves the range's start to zero, in stream ticks: t = 2.5 with start 2.0 and a 1/90000
        // time base gives 45000.
        const int64_t pts = std::llround((t - start_) / av_q2d(tb));
        // Time stamps must strictly increase, so a repeated or earlier one is dropped. The first
        // frame is exempt because lastPts_ starts at 0, which is a valid first stamp.
        if (framesWritten_ > 0 && pts <= lastPts_)
            return;
        output_.writeVideo(frame, pts);
        lastPts_ = pts;
        ++framesWritten_;
        // Capped at 0.99, so that 1.0 is reported only after output_.finish() has returned.
        if (progress_ && span_ > 0)
            progress_(std::clamp((t - start_) / span_, 0.0, 0.99));
    }

    void takeAudio(const AVFrame* frame) {
        if (audioDone_ || frame->pts == AV_NOPTS_VALUE || frame->sample_rate <= 0)
            return;
        const AVRational tb = input_->streams[audioIndex_]->time_base;
        const double t0 = frame->pts * av_q2d(tb) - origin_;
        const double rate = frame->sample_rate;
        // Sound is cut to the sample. A 1024-sample frame at 48000 Hz starting at 1.99 with start
        // 2.0 skips 480 and keeps 544; with the end at 2.005, untilEnd is 720 - 480 = 240, so 240
        // are kept and audio is done.
        const int skip =
            std::clamp(static_cast<int>(std::llround((start_ - t0) * rate)), 0, frame->nb_samples);
        int keep = frame->nb_samples - skip;
        if (std::isfinite(end_)) {
            const int64_t untilEnd = std::llround((end_ - t0) * rate) - skip;
            if (untilEnd <= keep) {
                keep = static_cast<int>(std::max<int64_t>(0, untilEnd));
                audioDone_ = true;
            }
        }
        if (keep <= 0)
            return;
        if (skip == 0 && keep == frame->nb_samples) {
            output_.writeAudio(frame);
            return;
        }
        // Format, sample count and channel layout must be set before av_frame_get_buffer(), which
        // sizes the buffers from them. av_samples_copy() counts its offsets in samples and handles
        // planar and interleaved sound alike.
        auto part = FFmpeg::makeFrame();
        part->format = frame->format;
        part->sample_rate = frame->sample_rate;
        part->nb_samples = keep;
        FFmpeg::check(av_channel_layout_copy(&part->ch_layout, &frame->ch_layout), "Out of memory");
        FFmpeg::check(av_frame_get_buffer(part.get(), 0), "Out of memory");
        av_samples_copy(part->extended_data, frame->extended_data, 0, skip, keep,
                        frame->ch_layout.nb_channels, static_cast<AVSampleFormat>(frame->format));
        output_.writeAudio(part.get());
    }

    // Initialised in this order, so a source that cannot be opened throws before output_ is
    // constructed.
    FFmpeg::InputPtr input_;
    FFmpeg::MP4Output output_;
    TranscodeOptions options_;
    std::function<void(double)> progress_;
    FFmpeg::CodecPtr video_, audio_;
    int videoIndex_ = -1, audioIndex_ = -1;
    double origin_ = 0, start_ = 0, end_ = 0, span_ = 0;
    bool videoDone_ = false, audioDone_ = false;
    int64_t lastPts_ = 0;
    int64_t framesWritten_ = 0;
};

} // namespace

namespace MediaTranscoder {
void toMP4(const QString& source, const QString& destination, const TranscodeOptions& options,
           const std::function<void(double)>& progress) {
    Transcode(source, destination, options, progress).run();
}
} // namespace MediaTranscoder
