// SegmentWriter over FFmpeg: libx264 (or libx265) video and AAC audio in a fragmented
// QuickTime movie written in place.
#include "platform/media/SegmentWriter.h"

#include "platform/media/FFmpegSupport.h"
#include "platform/media/FFmpegVideoEncoder.h"
#include "platform/media/MediaError.h"

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

#include <QFile>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kVideoTimeScale = 90000;
constexpr int kSampleRate = 48000;
// A repeated frame is due when the last one is this old.
constexpr double kKeepAliveInterval = 0.5;
// Audio whose time stamp strays further than this from where its track has got to is placed
// at its time stamp (silence fills a gap, an overlap is cut); smaller jitter is ignored so
// the samples stay contiguous.
constexpr double kAudioResync = 0.1;

const QString kSizeRefused = QStringLiteral("Can't record video at this size.");

struct AudioTrack {
    SegmentAudio kind = SegmentAudio::system;
    FFmpeg::CodecPtr encoder;
    AVStream* stream = nullptr;
    SwrContext* swr = nullptr;
    int swrRate = 0, swrChannels = 0;
    AVAudioFifo* fifo = nullptr;
    int64_t nextSample = -1; // samples queued so far, counted from the first frame; -1: none
    int64_t encodedSamples = 0;

    ~AudioTrack() {
        swr_free(&swr);
        if (fifo)
            av_audio_fifo_free(fifo);
    }
};

struct Item {
    enum class Kind { video, audio, keepAlive, keyFrame, endAt };
    Kind kind = Kind::video;
    double time = 0;
    QImage image;
    std::vector<float> samples;
    int frames = 0, channels = 0, sampleRate = 0;
    SegmentAudio track = SegmentAudio::system;
};

class FFmpegSegmentWriter final : public SegmentWriter {
public:
    FFmpegSegmentWriter(const QString& path, const SegmentWriterSettings& settings)
        : path_(path)
        , settings_(settings)
        , packet_(FFmpeg::makePacket()) {
        if (settings.size.isEmpty() || settings.size.width() % 2 || settings.size.height() % 2 ||
            settings.fps <= 0)
            throw MediaError(kSizeRefused);
        createFile();
        try {
            output_ = FFmpeg::makeOutput("mov", path);
            openVideo();
            for (SegmentAudio kind : settings.audio)
                if (std::none_of(audio_.begin(), audio_.end(),
                                 [&](const auto& t) { return t->kind == kind; }))
                    openAudio(kind);
            FFmpeg::openOutputFile(output_.get(), path);
            AVDictionary* options = nullptr;
            // Each fragment reaches the disk whole when it is done, so a crash leaves every
            // finished fragment readable. A fragment is cut at each key frame and at least
            // every second.
            av_dict_set(&options, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
            av_dict_set(&options, "frag_duration", "1000000", 0);
            av_dict_set(&options, "flush_packets", "1", 0);
            const int rc = avformat_write_header(output_.get(), &options);
            av_dict_free(&options);
            if (rc < 0)
                throw MediaError(QStringLiteral("Couldn't start writing the recording."));
        } catch (...) {
            output_.reset();
            QFile::remove(path);
            throw;
        }
        worker_ = std::thread([this] { run(); });
    }

    ~FFmpegSegmentWriter() override { stopWorker(); }

    void appendVideo(const QImage& frame, double hostTime) override {
        std::unique_lock lock(mutex_);
        if (closing_)
            return;
        const int depth = queueDepth(settings_.fps);
        if (settings_.realTime) {
            if (queuedFrames_ >= depth) {
                ++dropped_;
                return;
            }
        } else {
            roomFreed_.wait(lock, [&] { return queuedFrames_ < depth || closing_; });
        }
        ++queuedFrames_;
        Item item;
        item.kind = Item::Kind::video;
        item.time = hostTime;
        item.image = frame;
        queue_.push_back(std::move(item));
        lock.unlock();
        wake_.notify_one();
    }

    void appendAudio(const AudioSamples& samples, double hostTime, SegmentAudio track) override {
        if (!samples.data || samples.frames <= 0 || samples.channels <= 0 || samples.channels > 8 ||
            samples.sampleRate <= 0)
            return;
        Item item;
        item.kind = Item::Kind::audio;
        item.time = hostTime;
        item.samples.assign(samples.data,
                            samples.data + qsizetype(samples.frames) * samples.channels);
        item.frames = samples.frames;
        item.channels = samples.channels;
        item.sampleRate = samples.sampleRate;
        item.track = track;
        push(std::move(item));
    }

    void keepAlive(double hostTime) override {
        Item item;
        item.kind = Item::Kind::keepAlive;
        item.time = hostTime;
        push(std::move(item));
    }

    void forceKeyFrame() override {
        Item item;
        item.kind = Item::Kind::keyFrame;
        push(std::move(item));
    }

    void endAt(double hostTime) override {
        Item item;
        item.kind = Item::Kind::endAt;
        item.time = hostTime;
        push(std::move(item));
    }

    bool finish() override {
        stopWorker();
        if (!output_)
            return false;
        if (!started_) {
            // No frame ever came: no segment.
            output_.reset();
            QFile::remove(path_);
            return false;
        }
        if (!failed_) {
            try {
                for (auto& track : audio_)
                    flushAudio(*track);
                encodeVideo(nullptr);
                writeHeldVideo(true);
                FFmpeg::check(av_write_trailer(output_.get()), "Could not finish the segment");
                FFmpeg::check(avio_closep(&output_->pb), "Could not finish the segment");
            } catch (const MediaError&) {
                failed_ = true;
            }
        }
        output_.reset();
        return !failed_;
    }

    qint64 droppedFrames() const override {
        std::lock_guard lock(mutex_);
        return dropped_;
    }

private:
    // The file is made here, owner-only, before FFmpeg opens it for writing.
    void createFile() { FFmpeg::createPrivateFile(path_); }

    void openVideo() {
        FFmpeg::VideoEncoding encoding;
        encoding.size = settings_.size;
        encoding.hevc = settings_.codec == SegmentCodec::hevc;
        encoding.timeBase = AVRational{1, kVideoTimeScale};
        encoding.frameRate = AVRational{settings_.fps, 1};
        encoding.bitRate = static_cast<int64_t>(settings_.videoBitRate.value_or(
            bitRate(settings_.size, settings_.fps, settings_.codec)));
        // A key frame at least every keyFrameInterval seconds.
        encoding.keyFrameInterval =
            std::max(1, int(std::lround(settings_.keyFrameInterval * settings_.fps)));
        encoding.reorder = false;
        encoding.preset = "veryfast";
        encoding.tune = "zerolatency";
        encoding.profile = "high";
        encoding.unavailableText = QStringLiteral("Couldn't start writing the recording.");
        encoding.refusedText = kSizeRefused;
        video_ = std::make_unique<FFmpeg::VideoEncoder>(output_.get(), encoding);
    }

    void openAudio(SegmentAudio kind) {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!codec)
            return; // that audio is not recorded
        auto track = std::make_unique<AudioTrack>();
        track->kind = kind;
        track->encoder.reset(avcodec_alloc_context3(codec));
        if (!track->encoder)
            return;
        AVCodecContext* c = track->encoder.get();
        const int channels = kind == SegmentAudio::system ? 2 : 1;
        c->sample_fmt = AV_SAMPLE_FMT_FLTP;
        c->sample_rate = kSampleRate;
        av_channel_layout_default(&c->ch_layout, channels);
        c->bit_rate = kind == SegmentAudio::system ? 160000 : 96000;
        c->time_base = AVRational{1, kSampleRate};
        if (output_->oformat->flags & AVFMT_GLOBALHEADER)
            c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(c, codec, nullptr) < 0)
            return;
        track->stream = avformat_new_stream(output_.get(), nullptr);
        if (!track->stream || avcodec_parameters_from_context(track->stream->codecpar, c) < 0)
            throw MediaError(QStringLiteral("Out of memory"));
        track->stream->time_base = c->time_base;
        track->fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, channels, 4096);
        if (!track->fifo)
            throw MediaError(QStringLiteral("Out of memory"));
        audio_.push_back(std::move(track));
    }

    void push(Item item) {
        {
            std::lock_guard lock(mutex_);
            if (closing_)
                return;
            queue_.push_back(std::move(item));
        }
        wake_.notify_one();
    }

    void stopWorker() {
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
        }
        wake_.notify_all();
        roomFreed_.notify_all();
        if (worker_.joinable())
            worker_.join();
    }

    // The writer's thread: everything that touches FFmpeg after creation runs here, in the
    // order the calls came, until finish() has been asked for and the queue is empty.
    void run() {
        while (true) {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return !queue_.empty() || closing_; });
            if (queue_.empty())
                return;
            Item item = std::move(queue_.front());
            queue_.pop_front();
            if (item.kind == Item::Kind::video) {
                --queuedFrames_;
                roomFreed_.notify_one();
            }
            lock.unlock();
            if (failed_)
                continue;
            try {
                handle(item);
            } catch (const MediaError& error) {
                failed_ = true; // the fragments written so far stay readable
                const int code = output_ && output_->pb ? output_->pb->error : 0;
                if (settings_.onFailure)
                    settings_.onFailure(code < 0 ? AVUNERROR(code) : 0, error.message());
            }
        }
    }

    void handle(const Item& item) {
        if (!std::isfinite(item.time))
            return;
        switch (item.kind) {
        case Item::Kind::video:
            if (!started_) {
                started_ = true;
                startTime_ = item.time;
            }
            if (encodeImage(item.image, item.time))
                hasLastFrame_ = true;
            break;
        case Item::Kind::keepAlive:
            if (started_ && hasLastFrame_ && item.time - lastVideoTime_ >= kKeepAliveInterval)
                encodeFrame(item.time, true); // the encoder's picture is still the last frame
            break;
        case Item::Kind::audio:
            if (started_)
                appendSamples(item);
            break;
        case Item::Kind::keyFrame:
            keyRequested_ = true;
            break;
        case Item::Kind::endAt:
            // The frame on the slot before the end lasts one slot, up to the end.
            if (started_ && hasLastFrame_)
                encodeFrame(item.time - 1.0 / settings_.fps, true);
            break;
        }
    }

    int64_t videoPts(double time) const {
        return std::llround((time - startTime_) * kVideoTimeScale);
    }

    bool encodeImage(const QImage& image, double time) {
        if ((hasLastFrame_ && time <= lastVideoTime_) || image.isNull())
            return false;
        video_->convert(image);
        encodeFrame(time, false);
        return true;
    }

    // Every frame lies on the frame rate's grid, one slot after another, so that a reader
    // counting in frames (the stream's frame rate) finds them all, never two at one time: a
    // picture that comes early or late by up to half a frame is placed on its nearest slot,
    // one that finds its slot taken on the next; a repeat (`repeat`) whose slot is taken is
    // left out.
    void encodeFrame(double time, bool repeat) {
        const double slotTicks = double(kVideoTimeScale) / settings_.fps;
        const int64_t nearest = std::llround(double(videoPts(time)) / slotTicks);
        int64_t slot = nearest;
        if (lastSlot_ >= 0 && slot <= lastSlot_) {
            // Never more than one slot late: pictures that come faster than the frame rate
            // are shown by the next frame instead of pushing the video out of time.
            if (repeat || lastSlot_ + 1 - nearest > 1)
                return;
            slot = lastSlot_ + 1;
        }
        lastSlot_ = slot;
        const int64_t pts = std::llround(double(slot) * slotTicks);
        AVFrame* picture = video_->picture(); // the last frame converted
        picture->pts = pts;
        // A key frame at least every keyFrameInterval seconds of video, however few frames
        // that is.
        const int64_t interval = std::llround(settings_.keyFrameInterval * kVideoTimeScale);
        const bool key = keyRequested_ || lastKeyPts_ < 0 || pts - lastKeyPts_ >= interval;
        keyRequested_ = false;
        picture->pict_type = key ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        if (key)
            lastKeyPts_ = pts;
        lastVideoPts_ = pts;
        lastVideoTime_ = time;
        encodeVideo(picture);
    }

    // Places the samples at their time stamp on the track's timeline, converts them to the
    // encoder's format and encodes every full AAC frame.
    void appendSamples(const Item& item) {
        const auto it = std::find_if(audio_.begin(), audio_.end(),
                                     [&](const auto& t) { return t->kind == item.track; });
        if (it == audio_.end())
            return;
        AudioTrack& track = **it;
        if (!track.swr || track.swrRate != item.sampleRate || track.swrChannels != item.channels) {
            swr_free(&track.swr);
            AVChannelLayout in{};
            av_channel_layout_default(&in, item.channels);
            const int rc = swr_alloc_set_opts2(&track.swr, &track.encoder->ch_layout,
                                               AV_SAMPLE_FMT_FLTP, kSampleRate, &in,
                                               AV_SAMPLE_FMT_FLT, item.sampleRate, 0, nullptr);
            av_channel_layout_uninit(&in);
            FFmpeg::check(rc, "Audio conversion setup failed");
            FFmpeg::check(swr_init(track.swr), "Audio conversion setup failed");
            track.swrRate = item.sampleRate;
            track.swrChannels = item.channels;
        }

        const int64_t at = std::llround((item.time - startTime_) * kSampleRate);
        int skip = 0; // input frames to leave out
        const int64_t expected = std::max<int64_t>(track.nextSample, 0);
        const bool first = track.nextSample < 0;
        if (first || std::llabs(at - expected) > std::llround(kAudioResync * kSampleRate)) {
            if (at > expected) {
                writeSilence(track, at - expected);
            } else if (at < expected) {
                // Before the first frame, or over samples already queued.
                const double over = double(expected - at) / kSampleRate;
                skip = static_cast<int>(
                    std::min<double>(item.frames, std::ceil(over * item.sampleRate)));
            }
            track.nextSample = std::max(expected, at);
        }
        if (skip >= item.frames)
            return;

        const float* in = item.samples.data() + qsizetype(skip) * item.channels;
        const int count = item.frames - skip;
        const int capacity = swr_get_out_samples(track.swr, count);
        if (capacity <= 0)
            return;
        auto converted = FFmpeg::makeFrame();
        converted->format = AV_SAMPLE_FMT_FLTP;
        converted->nb_samples = capacity;
        FFmpeg::check(av_channel_layout_copy(&converted->ch_layout, &track.encoder->ch_layout),
                      "Out of memory");
        FFmpeg::check(av_frame_get_buffer(converted.get(), 0), "Out of memory");
        const uint8_t* planes[1] = {reinterpret_cast<const uint8_t*>(in)};
        const int got =
            FFmpeg::check(swr_convert(track.swr, converted->data, capacity, planes, count),
                          "Audio conversion failed");
        if (av_audio_fifo_write(track.fifo, reinterpret_cast<void**>(converted->data), got) < got)
            throw MediaError(QStringLiteral("Out of memory"));
        track.nextSample += got;
        encodeQueuedAudio(track, false);
    }

    void writeSilence(AudioTrack& track, int64_t count) {
        auto silence = FFmpeg::makeFrame();
        silence->format = AV_SAMPLE_FMT_FLTP;
        silence->nb_samples = 1024;
        FFmpeg::check(av_channel_layout_copy(&silence->ch_layout, &track.encoder->ch_layout),
                      "Out of memory");
        FFmpeg::check(av_frame_get_buffer(silence.get(), 0), "Out of memory");
        av_samples_set_silence(silence->data, 0, 1024, track.encoder->ch_layout.nb_channels,
                               AV_SAMPLE_FMT_FLTP);
        while (count > 0) {
            const int n = static_cast<int>(std::min<int64_t>(count, 1024));
            if (av_audio_fifo_write(track.fifo, reinterpret_cast<void**>(silence->data), n) < n)
                throw MediaError(QStringLiteral("Out of memory"));
            count -= n;
            encodeQueuedAudio(track, false);
        }
    }

    void encodeQueuedAudio(AudioTrack& track, bool final) {
        const int frameSize = track.encoder->frame_size > 0 ? track.encoder->frame_size : 1024;
        while (av_audio_fifo_size(track.fifo) >= frameSize ||
               (final && av_audio_fifo_size(track.fifo) > 0)) {
            const int count = std::min(frameSize, av_audio_fifo_size(track.fifo));
            auto frame = FFmpeg::makeFrame();
            frame->format = AV_SAMPLE_FMT_FLTP;
            frame->nb_samples = count;
            frame->sample_rate = kSampleRate;
            FFmpeg::check(av_channel_layout_copy(&frame->ch_layout, &track.encoder->ch_layout),
                          "Out of memory");
            FFmpeg::check(av_frame_get_buffer(frame.get(), 0), "Out of memory");
            av_audio_fifo_read(track.fifo, reinterpret_cast<void**>(frame->data), count);
            frame->pts = track.encodedSamples;
            track.encodedSamples += count;
            drain(track.encoder.get(), frame.get(), &track);
        }
    }

    void flushAudio(AudioTrack& track) {
        if (track.swr) {
            auto rest = FFmpeg::makeFrame();
            rest->format = AV_SAMPLE_FMT_FLTP;
            rest->nb_samples = 4096;
            FFmpeg::check(av_channel_layout_copy(&rest->ch_layout, &track.encoder->ch_layout),
                          "Out of memory");
            FFmpeg::check(av_frame_get_buffer(rest.get(), 0), "Out of memory");
            const int got = swr_convert(track.swr, rest->data, rest->nb_samples, nullptr, 0);
            if (got > 0)
                av_audio_fifo_write(track.fifo, reinterpret_cast<void**>(rest->data), got);
        }
        encodeQueuedAudio(track, true);
        drain(track.encoder.get(), nullptr, &track);
    }

    // Sends one frame of a track's audio (none: the end) and writes the packets that come out.
    void drain(AVCodecContext* encoder, const AVFrame* frame, AudioTrack* track) {
        FFmpeg::check(avcodec_send_frame(encoder, frame), "Encoding failed");
        while (true) {
            const int rc = avcodec_receive_packet(encoder, packet_.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return;
            FFmpeg::check(rc, "Encoding failed");
            writeAudioPacket(*track);
        }
    }

    void encodeVideo(const AVFrame* frame) {
        video_->encode(frame, [this](AVPacket* packet) { holdVideoPacket(packet); });
    }

    void writeAudioPacket(AudioTrack& track) {
        // The encoder's priming packet lies before the first frame; the segment's audio
        // starts with its video.
        if (packet_->pts < 0) {
            av_packet_unref(packet_.get());
            return;
        }
        audioEnd_ = std::max(audioEnd_, double(packet_->pts + packet_->duration) / kSampleRate);
        av_packet_rescale_ts(packet_.get(), track.encoder->time_base, track.stream->time_base);
        packet_->stream_index = track.stream->index;
        FFmpeg::check(av_write_frame(output_.get(), packet_.get()), "Could not write the segment");
    }

    // A video packet's duration is known when the next one comes, so each is held until then.
    void holdVideoPacket(AVPacket* packet) {
        if (held_) {
            held_->duration = std::max<int64_t>(1, packet->pts - held_->pts);
            writeHeldVideo(false);
        }
        held_ = FFmpeg::makePacket();
        av_packet_move_ref(held_.get(), packet);
    }

    // The last packet lasts one frame, or to the end of the audio when that is later.
    void writeHeldVideo(bool last) {
        if (!held_)
            return;
        if (last) {
            const int64_t frame = std::max<int64_t>(1, kVideoTimeScale / settings_.fps);
            const int64_t toAudioEnd = std::llround(audioEnd_ * kVideoTimeScale) - held_->pts;
            held_->duration = std::max(frame, toAudioEnd);
        }
        av_packet_rescale_ts(held_.get(), video_->context()->time_base,
                             video_->stream()->time_base);
        held_->stream_index = video_->stream()->index;
        const int rc = av_write_frame(output_.get(), held_.get());
        held_.reset();
        FFmpeg::check(rc, "Could not write the segment");
    }

    QString path_;
    SegmentWriterSettings settings_;
    FFmpeg::OutputPtr output_;
    std::unique_ptr<FFmpeg::VideoEncoder> video_;
    std::vector<std::unique_ptr<AudioTrack>> audio_;
    FFmpeg::PacketPtr packet_;
    FFmpeg::PacketPtr held_;

    // Writer thread only.
    bool started_ = false;
    bool failed_ = false;
    bool hasLastFrame_ = false;
    double startTime_ = 0;
    double lastVideoTime_ = 0;
    int64_t lastVideoPts_ = -1;
    int64_t lastSlot_ = -1; // the frame-rate slot of the last frame written
    int64_t lastKeyPts_ = -1;
    double audioEnd_ = 0; // seconds from the first frame

    mutable std::mutex mutex_;
    std::condition_variable wake_, roomFreed_;
    std::deque<Item> queue_;
    int queuedFrames_ = 0;
    bool keyRequested_ = false; // the next frame is a key frame (writer's thread)
    qint64 dropped_ = 0;
    bool closing_ = false;
    std::thread worker_;
};

} // namespace

double SegmentWriter::bitRate(QSize size, int fps, SegmentCodec codec) {
    const double factor = codec == SegmentCodec::hevc ? 0.12 : 0.2;
    const double rate = double(size.width()) * size.height() * fps * factor;
    return std::clamp(rate, 4'000'000.0, 60'000'000.0);
}

std::unique_ptr<SegmentWriter> SegmentWriter::create(const QString& path,
                                                     const SegmentWriterSettings& settings) {
    return std::make_unique<FFmpegSegmentWriter>(path, settings);
}
