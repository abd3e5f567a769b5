/*
 * Passes pictures and samples through their encoders and hands the packets of both tracks to one
 * muxer. Tracks must be added before begin(), because the header describes them. finish() comes
 * last: it drains the encoders, completes the file and only then commits it.
 */
#include "platform/media/FFmpegMP4Output.h"

#include "platform/media/MediaError.h"

namespace FFmpeg {

// file_ has to be initialized first, as the muxer is created from its temporary path.
MP4Output::MP4Output(const QString& destination)
    : file_(destination)
    , output_(makeOutput("mp4", file_.temporaryPath())) {}

MP4Output::~MP4Output() = default;

void MP4Output::addVideo(const VideoEncoding& encoding) {
    video_ = std::make_unique<VideoEncoder>(output_.get(), encoding);
    setDisplayRotation(video_->stream(), encoding.rotation);
}

void MP4Output::addAudio(int sampleRate, int channels) {
    audio_ = std::make_unique<AacEncoder>(output_.get(), sampleRate, channels);
}

void MP4Output::begin() {
    openOutputFile(output_.get(), file_.temporaryPath());
    AVDictionary* options = nullptr;
    // The index goes first, so that players can start before the whole file has arrived.
    av_dict_set(&options, "movflags", "+faststart", 0);
    // The result is kept until the options are freed, since check() may throw.
    const int rc = avformat_write_header(output_.get(), &options);
    av_dict_free(&options);
    check(rc, "Could not write the movie header");
    opened_ = true;
}

void MP4Output::writeVideo(const AVFrame* frame, int64_t pts) {
    video_->convert(frame);
    video_->picture()->pts = pts;
    encodeVideo(video_->picture());
}

void MP4Output::writeVideo(const QImage& image, int64_t pts) {
    video_->convert(image);
    video_->picture()->pts = pts;
    encodeVideo(video_->picture());
}

void MP4Output::writeAudio(const AVFrame* frame) {
    audio_->write(frame, [this](AVPacket* packet) { writePacket(packet); });
}

// A null `frame` drains the encoder. At 30 frames per second and a time base of 1/600, a missing
// duration becomes 20 ticks, before the rescale to the stream's clock.
void MP4Output::encodeVideo(const AVFrame* frame) {
    const AVCodecContext* codec = video_->context();
    const AVStream* stream = video_->stream();
    video_->encode(frame, [&](AVPacket* packet) {
        // x264 leaves durations out; without one the last frame would have no length.
        if (packet->duration <= 0)
            packet->duration = av_rescale_q(1, av_inv_q(codec->framerate), codec->time_base);
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        writePacket(packet);
    });
}

// The muxer queues packets to order the two tracks by time, and takes over the packet's reference.
void MP4Output::writePacket(AVPacket* packet) {
    check(av_interleaved_write_frame(output_.get(), packet), "Could not write the movie");
}

void MP4Output::finish() {
    // Either track may be absent.
    if (audio_)
        audio_->finish([this](AVPacket* packet) { writePacket(packet); });
    if (video_)
        encodeVideo(nullptr);
    check(av_write_trailer(output_.get()), "Could not finish the movie");
    check(avio_closep(&output_->pb), "Could not finish the movie");
    file_.commit();
}

} // namespace FFmpeg
