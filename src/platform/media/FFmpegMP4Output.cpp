#include "platform/media/FFmpegMP4Output.h"

#include "platform/media/MediaError.h"

extern "C" {
#include <libavutil/opt.h>
}

namespace FFmpeg {

MP4Output::MP4Output(const QString& destination)
    : file_(destination)
    , output_(makeOutput("mp4", file_.temporaryPath()))
    , packet_(makePacket()) {}

MP4Output::~MP4Output() = default;

void MP4Output::addVideo(const VideoEncoding& encoding) {
    const char* name = encoding.hevc ? "libx265" : "libx264";
    const char* label = encoding.hevc ? "HEVC" : "H.264";
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (!codec)
        throw MediaError(QStringLiteral("The %1 encoder is not available").arg(label));
    video_.reset(avcodec_alloc_context3(codec));
    if (!video_)
        throw MediaError(QStringLiteral("Out of memory"));
    video_->width = encoding.size.width();
    video_->height = encoding.size.height();
    video_->pix_fmt = AV_PIX_FMT_YUV420P;
    video_->time_base = encoding.timeBase;
    video_->framerate = encoding.frameRate;
    video_->colorspace = AVCOL_SPC_BT709;
    video_->color_primaries = AVCOL_PRI_BT709;
    video_->color_trc = AVCOL_TRC_BT709;
    video_->color_range = AVCOL_RANGE_MPEG;
    video_->thread_count = 0;
    if (output_->oformat->flags & AVFMT_GLOBALHEADER)
        video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    if (encoding.crf)
        av_dict_set_int(&options, "crf", *encoding.crf, 0);
    if (encoding.preset)
        av_dict_set(&options, "preset", encoding.preset, 0);
    if (encoding.hevc) {
        // The 'hvc1' tag (parameter sets in the sample description) is the one every player
        // opens; the default 'hev1' is refused by some.
        video_->codec_tag = MKTAG('h', 'v', 'c', '1');
        av_dict_set(&options, "x265-params", "log-level=error", 0);
    }
    const int rc = avcodec_open2(video_.get(), codec, &options);
    av_dict_free(&options);
    check(rc,
          encoding.hevc ? "Could not start the HEVC encoder" : "Could not start the H.264 encoder");

    videoStream_ = avformat_new_stream(output_.get(), nullptr);
    if (!videoStream_)
        throw MediaError(QStringLiteral("Out of memory"));
    check(avcodec_parameters_from_context(videoStream_->codecpar, video_.get()),
          "Encoder setup failed");
    videoStream_->time_base = encoding.timeBase;
    setDisplayRotation(videoStream_, encoding.rotation);

    yuv_ = makeFrame();
    yuv_->format = AV_PIX_FMT_YUV420P;
    yuv_->width = video_->width;
    yuv_->height = video_->height;
    check(av_frame_get_buffer(yuv_.get(), 0), "Out of memory");
    converter_ = std::make_unique<PictureConverter>(encoding.size);
}

void MP4Output::addAudio(int sampleRate, int channels) {
    audio_ = std::make_unique<AacEncoder>(output_.get(), sampleRate, channels);
}

void MP4Output::begin() {
    openOutputFile(output_.get(), file_.temporaryPath());
    AVDictionary* options = nullptr;
    // The index goes first, so that players can start before the whole file has arrived.
    av_dict_set(&options, "movflags", "+faststart", 0);
    const int rc = avformat_write_header(output_.get(), &options);
    av_dict_free(&options);
    check(rc, "Could not write the movie header");
    opened_ = true;
}

void MP4Output::writeVideo(const AVFrame* frame, int64_t pts) {
    check(av_frame_make_writable(yuv_.get()), "Out of memory");
    converter_->convert(frame, yuv_.get());
    yuv_->pts = pts;
    encodeVideo(yuv_.get());
}

void MP4Output::writeAudio(const AVFrame* frame) {
    audio_->write(frame, [this](AVPacket* packet) { writePacket(packet); });
}

void MP4Output::encodeVideo(const AVFrame* frame) {
    check(avcodec_send_frame(video_.get(), frame), "Encoding failed");
    while (true) {
        const int rc = avcodec_receive_packet(video_.get(), packet_.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return;
        check(rc, "Encoding failed");
        // x264 leaves durations out; without one the last frame would have no length.
        if (packet_->duration <= 0)
            packet_->duration = av_rescale_q(1, av_inv_q(video_->framerate), video_->time_base);
        av_packet_rescale_ts(packet_.get(), video_->time_base, videoStream_->time_base);
        packet_->stream_index = videoStream_->index;
        writePacket(packet_.get());
    }
}

void MP4Output::writePacket(AVPacket* packet) {
    check(av_interleaved_write_frame(output_.get(), packet), "Could not write the movie");
}

void MP4Output::finish() {
    if (audio_)
        audio_->finish([this](AVPacket* packet) { writePacket(packet); });
    if (video_)
        encodeVideo(nullptr);
    check(av_write_trailer(output_.get()), "Could not finish the movie");
    check(avio_closep(&output_->pb), "Could not finish the movie");
    file_.commit();
}

} // namespace FFmpeg
