// MediaTracks over FFmpeg: the demuxer's streams with their container ids and time spans.
#include "platform/media/MediaTracks.h"

#include "platform/media/FFmpegSupport.h"

#include <algorithm>

namespace MediaTracks {

namespace {

// Attachments, unknown streams and whatever else has no case of its own come out as other, so
// every stream still gets an entry in the list.
Track::Kind kindOf(AVMediaType type) {
    switch (type) {
    case AVMEDIA_TYPE_VIDEO:
        return Track::Kind::video;
    case AVMEDIA_TYPE_AUDIO:
        return Track::Kind::audio;
    case AVMEDIA_TYPE_SUBTITLE:
        return Track::Kind::subtitle;
    case AVMEDIA_TYPE_DATA:
        return Track::Kind::data;
    default:
        return Track::Kind::other;
    }
}

} // namespace

std::vector<Track> list(const QString& path) {
    const FFmpeg::InputPtr input = FFmpeg::openInput(path);
    // Container lengths count in AV_TIME_BASE units, so 2500000 becomes 2.5 seconds. An unknown
    // length becomes 0, and std::max below then ends such a stream at its own start rather than
    // before it.
    const double movieLength = input->duration != AV_NOPTS_VALUE && input->duration > 0
                                   ? input->duration / double(AV_TIME_BASE)
                                   : 0.0;
    std::vector<Track> tracks;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* s = input->streams[i];
        // Stream times count in the stream's own time base: with 1/90000, a start_time of 180000
        // gives 2.0 seconds.
        const double base = av_q2d(s->time_base);
        Track track;
        track.id = s->id;
        track.kind = kindOf(s->codecpar->codec_type);
        track.start = s->start_time != AV_NOPTS_VALUE ? s->start_time * base : 0.0;
        // A stream without its own length lasts as long as the movie.
        track.end = s->duration != AV_NOPTS_VALUE && s->duration > 0
                        ? track.start + s->duration * base
                        : std::max(track.start, movieLength);
        tracks.push_back(track);
    }
    return tracks;
}

} // namespace MediaTracks
