#include "studio/render/StudioComposer.h"

#include "core/Async.h"
#include "export/RecorderError.h"
#include "platform/media/MediaError.h"
#include "platform/media/MediaProbeCache.h"
#include "studio/model/StudioSettings.h"
#include "studio/render/ClickSound.h"
#include "studio/render/VoiceCleanup.h"

#include <QFileInfo>
#include <algorithm>

namespace StudioComposer {

namespace {

using CompositionTime::ticks;
using Kind = CompositionTrack::Kind;

constexpr int64_t kFrameTicks = CompositionTime::kTicksPerSecond / 30; // one camera frame
constexpr float kClickVolume = 0.55f;
constexpr int kClickLanes = 3;
constexpr double kClickGap = 0.01;     // seconds a lane stays busy after its click
constexpr double kShortestMusic = 0.5; // seconds; music this short or shorter is not used

// One stream that feeds a composition track.
struct Feed {
    QString file;
    int stream = 0;
    TickRange range; // what its media covers on the file's clock
};

TickRange ticksOf(const MediaSpan& r) {
    return TickRange::fromTo(ticks(r.start), ticks(r.end));
}

// The facts of an optional file: none when it is missing or cannot be read.
std::optional<MediaProbe> optionalProbe(MediaProbeSource& probes, const QString& path) {
    try {
        return probes.probe(path);
    } catch (const MediaError&) {
        return std::nullopt;
    }
}

// The cleaned voice that stands in for audio stream `index` of the recording, or none.
std::optional<Feed> cleanedVoice(MediaProbeSource& probes, const QString& source, int index,
                                 const MediaStreamProbe& recorded) {
    const QString path = VoiceCleanup::cleanedFile(source, index);
    const auto probe = optionalProbe(probes, path);
    if (!probe || probe->audio.empty())
        return std::nullopt;
    const MediaStreamProbe& voice = probe->audio.front();
    // A cut-short file (a clean-up stopped half-way) would silence the rest of the track.
    if (!VoiceCleanup::cleanedLengthFits(voice.range.length(), recorded.range.length()))
        return std::nullopt;
    return Feed{path, voice.index, ticksOf(voice.range)};
}

struct Camera {
    Feed feed;
    TickRange range; // first to last media segment on the file's clock
};

std::optional<Camera> cameraOf(MediaProbeSource& probes, const std::optional<QString>& path) {
    if (!path)
        return std::nullopt;
    const auto probe = optionalProbe(probes, *path);
    if (!probe || !probe->video)
        return std::nullopt;
    const MediaStreamProbe& video = *probe->video;
    Camera camera{{*path, video.index, ticksOf(video.range)}, ticksOf(video.range)};
    const MediaSegment* first = nullptr;
    const MediaSegment* last = nullptr;
    for (const MediaSegment& s : video.segments)
        if (!s.empty) {
            if (!first)
                first = &s;
            last = &s;
        }
    if (first)
        camera.range = TickRange::fromTo(ticks(first->target.start), ticks(last->target.end));
    return camera;
}

const CompositionSegment* firstMedia(const CompositionTrack& track) {
    for (const CompositionSegment& s : track.segments())
        if (!s.empty)
            return &s;
    return nullptr;
}

const CompositionSegment* lastMedia(const CompositionTrack& track) {
    for (auto it = track.segments().rbegin(); it != track.segments().rend(); ++it)
        if (!it->empty)
            return &*it;
    return nullptr;
}

// The camera's first frame held from the start of the movie until its own picture begins,
// and its last frame held from where it stops to the end.
void holdCameraFrames(CompositionTrack& track, int64_t total) {
    if (const CompositionSegment* first = firstMedia(track); first && first->target.start > 0) {
        const int64_t start = first->target.start;
        const CompositionSegment head = *first;
        track.remove({0, start});
        if (track.insert(head.file, head.stream, {head.source.start, kFrameTicks}, 0))
            track.scale({0, kFrameTicks}, start);
    }
    if (const CompositionSegment* last = lastMedia(track); last && last->target.end() < total) {
        const int64_t end = last->target.end();
        const CompositionSegment tail = *last;
        if (track.insert(tail.file, tail.stream, {tail.source.end() - kFrameTicks, kFrameTicks},
                         end))
            track.scale({end, kFrameTicks}, total - end);
    }
}

// Click sounds at the edited click times, on up to three lanes so that clicks close
// together overlap; a click whose sound would run past the end, or that falls in no piece,
// stays silent. Lanes that receive nothing are removed.
std::vector<int> layClicks(Composition& composition, const EditTimeline& timeline,
                           const QList<CursorTrack::Click>& clicks, const Feed& click,
                           int64_t total) {
    const double length = CompositionTime::seconds(click.range.duration);
    const double end = CompositionTime::seconds(total);
    std::vector<int> lanes;
    std::vector<double> lastEnd;
    for (int i = 0; i < kClickLanes; ++i) {
        lanes.push_back(composition.addTrack(Kind::audio).id());
        lastEnd.push_back(-1.0);
    }
    QList<CursorTrack::Click> sorted = clicks;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.t < b.t; });
    for (const CursorTrack::Click& c : sorted) {
        const auto o = timeline.output(c.t);
        if (!o || *o + length > end)
            continue;
        for (size_t lane = 0; lane < lanes.size(); ++lane) {
            if (lastEnd[lane] > *o)
                continue;
            composition.track(lanes[lane])
                ->insert(click.file, click.stream, click.range, ticks(*o));
            lastEnd[lane] = *o + length + kClickGap;
            break;
        }
    }
    std::vector<int> used;
    for (int id : lanes) {
        if (composition.track(id)->segments().empty())
            composition.removeTrack(id);
        else
            used.push_back(id);
    }
    return used;
}

// The music looped under the whole movie, or none.
std::optional<int> layMusic(Composition& composition, const Feed& music, int64_t total) {
    const int id = composition.addTrack(Kind::audio).id();
    CompositionTrack& track = *composition.track(id);
    for (int64_t m = 0; m < total;) {
        const int64_t length = std::min(music.range.duration, total - m);
        track.insert(music.file, music.stream, {music.range.start, length}, m);
        m += length;
    }
    return id;
}

} // namespace

Result build(const QString& source, const StudioSettings& settings, double sourceDuration,
             const QList<CursorTrack::Click>& clicks, const std::optional<QString>& camera,
             MediaProbeSource& probes, const ClickFile& clickFile) {
    Result result;
    // 1. The timeline; 2–3. the recording's facts.
    result.timeline = EditTimeline(settings, sourceDuration);
    const std::optional<MediaProbe> probe = probes.probe(source);
    if (!probe)
        throw MediaError(QStringLiteral("Could not open %1: No such file or directory")
                             .arg(QFileInfo(source).fileName()));
    // 4–5. The screen track, upright.
    if (!probe->video)
        throw RecorderError::unsupported(QStringLiteral("This video has no picture to edit."));
    Composition& composition = result.composition;
    CompositionTrack& screenTrack = composition.addTrack(Kind::video);
    screenTrack.setRotation(probe->rotation);
    result.screenTrackID = screenTrack.id();
    result.sourceSize = probe->displaySize();
    result.frameRate = probe->frameRate;
    const Feed screen{source, probe->video->index, ticksOf(probe->video->range)};

    // 6. One audio track per recorded audio stream; 7. the cleaned voice in its place.
    std::vector<int> audioTracks;
    std::vector<Feed> audio;
    for (size_t i = 0; i < probe->audio.size(); ++i) {
        const MediaStreamProbe& stream = probe->audio[i];
        audioTracks.push_back(composition.addTrack(Kind::audio).id());
        std::optional<Feed> feed;
        if (settings.cleanVoice())
            feed = cleanedVoice(probes, source, int(i), stream);
        audio.push_back(feed ? *feed : Feed{source, stream.index, ticksOf(stream.range)});
    }

    // 8. The recording's length; 9. the camera.
    const int64_t d = ticks(probe->duration);
    const std::optional<Camera> cam = cameraOf(probes, camera);
    std::optional<int> cameraTrack;
    if (cam)
        cameraTrack = composition.addTrack(Kind::video).id();

    // 10. The pieces, one after another; speed pieces scaled in every track at once.
    int64_t cursor = 0;
    for (const EditTimeline::Piece& piece : result.timeline.pieces()) {
        const int64_t start = ticks(piece.sourceStart);
        const int64_t end = std::min(ticks(piece.sourceEnd), d);
        if (end <= start)
            continue;
        const TickRange range = TickRange::fromTo(start, end);
        composition.track(result.screenTrackID)->insert(screen.file, screen.stream, range, cursor);
        for (size_t i = 0; i < audio.size(); ++i) {
            const TickRange part = range.intersection(audio[i].range);
            if (part.duration > 0)
                composition.track(audioTracks[i])
                    ->insert(audio[i].file, audio[i].stream, part,
                             cursor + (part.start - range.start));
        }
        if (cam && cameraTrack) {
            const TickRange part = range.intersection(cam->range);
            if (part.duration > 0)
                composition.track(*cameraTrack)
                    ->insert(cam->feed.file, cam->feed.stream, part,
                             cursor + (part.start - range.start));
        }
        if (piece.rate != 1) {
            const int64_t length = ticks(CompositionTime::seconds(range.duration) / piece.rate);
            composition.scale({cursor, range.duration}, length);
            cursor += length;
        } else {
            cursor += range.duration;
        }
    }
    const int64_t total = cursor;
    result.duration = total;

    // 11. The recorded sound at the project's volume.
    CompositionAudioMix mix;
    for (int id : audioTracks)
        mix.inputs.push_back({id, float(settings.volume()), {}});

    // 12. Click sounds. A click file that cannot be read leaves the movie without them.
    if (settings.clickSound() && !clicks.isEmpty()) {
        const std::optional<QString> file = clickFile ? clickFile() : ClickSound::url();
        const auto click = file ? optionalProbe(probes, *file) : std::nullopt;
        if (click && !click->audio.empty()) {
            const Feed feed{*file, click->audio.front().index, ticksOf(click->audio.front().range)};
            if (feed.range.duration > 0)
                for (int id : layClicks(composition, result.timeline, clicks, feed, total))
                    mix.inputs.push_back({id, kClickVolume, {}});
        }
    }

    // 13. Music, looped, fading in and out.
    if (const auto& path = settings.musicPath()) {
        const auto music = optionalProbe(probes, *path);
        if (music && !music->audio.empty()) {
            const MediaStreamProbe& stream = music->audio.front();
            const Feed feed{*path, stream.index, ticksOf(stream.range)};
            if (CompositionTime::seconds(feed.range.duration) > kShortestMusic) {
                const int id = *layMusic(composition, feed, total);
                const double t = CompositionTime::seconds(total);
                const int64_t fadeIn = ticks(std::min(t * 0.25, 1.0));
                const int64_t fadeOut = ticks(std::min(t * 0.25, 2.0));
                const float v = float(settings.musicVolume());
                mix.inputs.push_back(
                    {id, 0.0f, {{{0, fadeIn}, 0.0f, v}, {{total - fadeOut, fadeOut}, v, 0.0f}}});
            }
        }
    }

    // 14. The mix, when anything is heard.
    if (!mix.inputs.empty())
        result.audioMix = std::move(mix);

    // 15–16. Held camera frames; a camera track without content goes.
    if (cameraTrack) {
        CompositionTrack& track = *composition.track(*cameraTrack);
        holdCameraFrames(track, total);
        if (track.segments().empty())
            composition.removeTrack(*cameraTrack);
        else
            result.cameraTrackID = cameraTrack;
    }
    return result;
}

QFuture<std::shared_ptr<const Result>> buildAsync(QString source, StudioSettings settings,
                                                  double sourceDuration,
                                                  QList<CursorTrack::Click> clicks,
                                                  std::optional<QString> camera,
                                                  std::shared_ptr<MediaProbeSource> probes) {
    return Async::run([=]() -> std::shared_ptr<const Result> {
        return std::make_shared<const Result>(
            build(source, settings, sourceDuration, clicks, camera, *probes));
    });
}

} // namespace StudioComposer
