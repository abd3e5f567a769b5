// MediaWriter over the shared MPEG-4 output (libx264 + AAC).
#include "platform/media/MediaWriter.h"

#include "platform/media/FFmpegMP4Output.h"
#include "platform/media/MediaError.h"

namespace {

// The constructor adds the tracks the settings ask for and only then calls begin(); bad settings
// throw before that. Pictures go straight to the output, while both kinds of samples pass through
// append().
class FFmpegMediaWriter final : public MediaWriter {
public:
    FFmpegMediaWriter(const QString& path, const MediaWriterSettings& settings)
        : output_(path)
        , settings_(settings) {
        if (!settings.videoSize.isEmpty()) {
            FFmpeg::VideoEncoding video;
            // 4:2:0 video needs even sizes.
            video.size = QSize(settings.videoSize.width() & ~1, settings.videoSize.height() & ~1);
            // The check comes after the rounding: 641x481 has become 640x480, but a width or
            // height of 1 has become 0 and is refused here.
            if (video.size.isEmpty() || settings.fps <= 0)
                throw MediaError(QStringLiteral("Invalid video size or frame rate"));
            video.timeBase = AVRational{1, settings.fps};
            video.frameRate = AVRational{settings.fps, 1};
            video.rotation = settings.rotation;
            video.hevc = settings.hevc;
            video.crf = settings.crf;
            // constData() points into these bytes, so a member holds them; a temporary would be
            // gone by the time addVideo() reads the pointer.
            preset_ = settings.preset.toLatin1();
            if (!preset_.isEmpty())
                video.preset = preset_.constData();
            output_.addVideo(video);
        }
        // A sample rate of 0 or less means a movie without a sound track, and the channel count is
        // then not looked at.
        if (settings.sampleRate > 0) {
            if (settings.channels < 1 || settings.channels > 8)
                throw MediaError(QStringLiteral("Invalid audio channel count"));
            output_.addAudio(settings.sampleRate, settings.channels);
        }
        output_.begin();
    }

    void appendVideo(const QImage& image, int64_t frameIndex) override {
        output_.writeVideo(image, frameIndex);
    }

    void appendAudio(const int16_t* samples, int frameCount) override {
        append(samples, AV_SAMPLE_FMT_S16, frameCount);
    }

    void appendAudio(const float* samples, int frameCount) override {
        append(samples, AV_SAMPLE_FMT_FLT, frameCount);
    }

    void finish() override { output_.finish(); }

private:
    // Wraps the caller's interleaved samples in a frame without copying them. The frame has no
    // buffer reference, so freeing it leaves the samples alone, even when writeAudio() throws.
    void append(const void* samples, AVSampleFormat format, int frameCount) {
        if (frameCount <= 0)
            return;
        auto frame = FFmpeg::makeFrame();
        frame->format = format;
        frame->sample_rate = settings_.sampleRate;
        frame->nb_samples = frameCount;
        av_channel_layout_default(&frame->ch_layout, settings_.channels);
        frame->data[0] = static_cast<uint8_t*>(const_cast<void*>(samples));
        frame->extended_data = frame->data;
        // Interleaved sound is one plane holding all channels: 1024 stereo frames take 1024 * 2 *
        // 2 = 4096 bytes as 16-bit samples and 8192 as floats.
        frame->linesize[0] = frameCount * settings_.channels * av_get_bytes_per_sample(format);
        output_.writeAudio(frame.get());
        frame->data[0] = nullptr;
    }

    FFmpeg::MP4Output output_;
    MediaWriterSettings settings_;
    QByteArray preset_;
};

} // namespace

std::unique_ptr<MediaWriter> MediaWriter::create(const QString& path,
                                                 const MediaWriterSettings& settings) {
    return std::make_unique<FFmpegMediaWriter>(path, settings);
}
