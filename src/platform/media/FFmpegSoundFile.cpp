// SoundFile over libavformat's CAF muxer: the samples are already in the file's sample
// format, so they go in as one packet without an encoder.
#include "platform/media/SoundFile.h"

#include "platform/media/FFmpegSupport.h"
#include "platform/media/MediaError.h"
#include "platform/media/OutputFile.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <QFile>
#include <bit>
#include <cstring>
#include <sys/stat.h>

namespace SoundFile {

// The samples are copied into the file as they lie in memory.
static_assert(std::endian::native == std::endian::little);

void writeCaf(const QString& path, const float* samples, size_t frames, int channels,
              int sampleRate) {
    // The limit keeps the byte count computed below within an int, which is what av_new_packet()
    // takes. For stereo, 2147483647 / 4 / 2 gives at most 268435455 frames, or 2147483640 bytes.
    // The channel test comes first, so the division never sees zero.
    if (channels < 1 || sampleRate <= 0 || frames == 0 ||
        frames > size_t(INT32_MAX) / sizeof(float) / size_t(channels))
        throw MediaError(QStringLiteral("Invalid sound format"));
    OutputFile output(path);
    {
        // The muxer lives only in this block: its deleter closes the file at the closing brace, so
        // buffered bytes are on their way out before the mode is set and commit() runs.
        FFmpeg::OutputPtr muxer = FFmpeg::makeOutput("caf", output.temporaryPath());
        AVStream* stream = avformat_new_stream(muxer.get(), nullptr);
        if (!stream)
            throw MediaError(QStringLiteral("Out of memory"));
        AVCodecParameters* par = stream->codecpar;
        par->codec_type = AVMEDIA_TYPE_AUDIO;
        par->codec_id = AV_CODEC_ID_PCM_F32LE;
        par->sample_rate = sampleRate;
        av_channel_layout_default(&par->ch_layout, channels);
        par->bits_per_coded_sample = 32;
        par->block_align = 4 * channels;
        // One tick is one sample frame, so the packet's duration below is simply the frame count.
        stream->time_base = AVRational{1, sampleRate};
        FFmpeg::openOutputFile(muxer.get(), output.temporaryPath());
        FFmpeg::check(avformat_write_header(muxer.get(), nullptr), "Could not write the sound");

        const int bytes = int(frames * size_t(channels) * sizeof(float));
        FFmpeg::PacketPtr packet = FFmpeg::makePacket();
        FFmpeg::check(av_new_packet(packet.get(), bytes), "Out of memory");
        std::memcpy(packet->data, samples, size_t(bytes)); // little-endian floats, as stored
        packet->pts = packet->dts = 0;
        packet->duration = int64_t(frames);
        packet->stream_index = stream->index;
        FFmpeg::check(av_write_frame(muxer.get(), packet.get()), "Could not write the sound");
        FFmpeg::check(av_write_trailer(muxer.get()), "Could not write the sound");
    }
    ::chmod(QFile::encodeName(output.temporaryPath()).constData(), 0600);
    // Reached only when every step above succeeded, since each failure throws first.
    output.commit();
}

} // namespace SoundFile
