#include "studio/render/StudioFrameSource.h"

#include "platform/media/MediaError.h"
#include "platform/media/MediaReader.h"
#include "studio/render/PersonSegmenter.h"
#include "studio/render/StudioFrameError.h"
#include "studio/render/StudioRenderer.h"

#include <algorithm>
#include <cmath>

namespace {

// Pictures kept per frame source: enough for a held camera frame, the screen picture of a
// paused player and a step back, as long as they fit the byte budget (a 4K recording's
// pictures are 33 MB each); the two newest are always kept.
constexpr size_t kCachedPictures = 6;
constexpr size_t kKeptPictures = 2;
constexpr qsizetype kCachedBytes = 80 << 20;

} // namespace

StudioFrameSource::StudioFrameSource(std::shared_ptr<const StudioComposer::Result> composition,
                                     std::shared_ptr<const StudioRenderer> renderer,
                                     std::shared_ptr<const PersonSegmenter> segmenter)
    : composition_(std::move(composition))
    , renderer_(std::move(renderer))
    , segmenter_(std::move(segmenter)) {}

StudioFrameSource::~StudioFrameSource() = default;

MediaReader* StudioFrameSource::reader(const QString& file) {
    auto it = readers_.find(file);
    if (it == readers_.end()) {
        std::shared_ptr<MediaReader> opened;
        try {
            opened = MediaReader::open(file);
        } catch (const MediaError&) {
            // Asked again, it would fail again: remembered as unreadable.
        }
        it = readers_.insert(file, opened);
    }
    return it->get();
}

std::optional<StudioFrameSource::FileTime> StudioFrameSource::locate(const CompositionTrack& track,
                                                                     double t) const {
    const double tick = t * CompositionTime::kTicksPerSecond;
    const CompositionSegment* segment = track.segmentAt(int64_t(std::floor(tick + 1e-6)));
    if (!segment || segment->empty || segment->target.duration <= 0)
        return std::nullopt;
    // Where the segment's media stands at `t`: a scaled segment moves through its source at
    // its own rate. Held frames are one frame's source stretched over their span.
    const double rate = double(segment->source.duration) / double(segment->target.duration);
    const double sourceTick =
        std::clamp(segment->source.start + (tick - segment->target.start) * rate,
                   double(segment->source.start), double(segment->source.end()));
    return FileTime{segment->file, sourceTick / CompositionTime::kTicksPerSecond};
}

namespace {

// Video is opaque, so its pixels are premultiplied already: the same memory in that format.
// A picture shared with its reader (which hands it out again while the video stands still) is
// not copied for it either: a read-only view keeps the picture alive.
QImage premultipliedVideo(QImage image) {
    constexpr QImage::Format premultiplied = QImage::Format_ARGB32_Premultiplied;
    if (image.isDetached() && image.reinterpretAsFormat(premultiplied))
        return image;
    if (image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32) {
        auto* kept = new QImage(std::move(image));
        const QImage view(
            kept->constBits(), kept->width(), kept->height(), kept->bytesPerLine(), premultiplied,
            [](void* picture) { delete static_cast<QImage*>(picture); }, kept);
        if (!view.isNull())
            return view;
        image = std::move(*kept);
        delete kept;
    }
    return image.convertToFormat(premultiplied);
}

} // namespace

void StudioFrameSource::setScreenScale(double scale) {
    scale = std::isfinite(scale) ? std::clamp(scale, 0.0, 1.0) : 1.0;
    if (scale == screenScale_)
        return;
    screenScale_ = scale;
    cache_.clear(); // pictures of the other size
}

QSize StudioFrameSource::pictureSize(const CompositionTrack& track, const MediaReader& r) const {
    if (screenScale_ >= 1 || track.id() != composition_->screenTrackID)
        return {};
    const QSize natural = r.probe().displaySize();
    return QSize(std::max(16, int(std::lround(natural.width() * screenScale_))),
                 std::max(16, int(std::lround(natural.height() * screenScale_))));
}

QImage StudioFrameSource::picture(const CompositionTrack& track, double t, const StopCheck& stop) {
    const std::optional<FileTime> at = locate(track, t);
    if (!at)
        return {};
    const int64_t micros = std::llround(at->seconds * 1e6);
    for (const Cached& c : cache_)
        if (c.micros == micros && c.file == at->file)
            return c.image;
    MediaReader* r = reader(at->file);
    if (!r)
        return {};
    std::optional<QImage> image;
    try {
        image = r->frameAt(at->seconds - r->probe().origin, pictureSize(track, *r), stop);
    } catch (const MediaError&) {
        return {};
    }
    if (!image || image->isNull())
        return {};
    QImage premultiplied = premultipliedVideo(std::move(*image));
    cache_.push_front({at->file, micros, premultiplied});
    qsizetype bytes = 0;
    for (const Cached& c : cache_)
        bytes += c.image.sizeInBytes();
    while (cache_.size() > kKeptPictures &&
           (cache_.size() > kCachedPictures || bytes > kCachedBytes)) {
        bytes -= cache_.back().image.sizeInBytes();
        cache_.pop_back();
    }
    return premultiplied;
}

StudioFrameSource::SourceFrames StudioFrameSource::sourceFrames(double outputSeconds,
                                                                const StopCheck& stop) {
    const StudioComposer::Result& c = *composition_;
    SourceFrames frames;
    frames.sourceTime = c.timeline.source(outputSeconds);
    if (const CompositionTrack* screen = c.composition.track(c.screenTrackID))
        frames.screen = picture(*screen, outputSeconds, stop);
    if (frames.screen.isNull())
        throw StudioFrameError::frameNotRendered();
    // A renderer made without a camera ignores the composition's camera track.
    const bool wantsCamera = !renderer_ || renderer_->hasCamera();
    if (c.cameraTrackID && wantsCamera)
        if (const CompositionTrack* camera = c.composition.track(*c.cameraTrackID))
            frames.camera = picture(*camera, outputSeconds, stop);
    // A camera picture left out by the stop would show the frame without it.
    if (stopRequested(stop))
        throw StudioFrameError::frameNotRendered();
    return frames;
}

std::optional<StudioFrameSource::SourceFrames> StudioFrameSource::nearFrames(double outputSeconds) {
    const StudioComposer::Result& c = *composition_;
    const CompositionTrack* screen = c.composition.track(c.screenTrackID);
    const std::optional<FileTime> at = screen ? locate(*screen, outputSeconds) : std::nullopt;
    MediaReader* r = at ? reader(at->file) : nullptr;
    if (!r)
        return std::nullopt;
    std::optional<QImage> image;
    try {
        image = r->nearFrame(at->seconds - r->probe().origin, pictureSize(*screen, *r));
    } catch (const MediaError&) {
        return std::nullopt;
    }
    if (!image || image->isNull())
        return std::nullopt;
    SourceFrames frames;
    frames.sourceTime = c.timeline.source(outputSeconds);
    frames.screen = premultipliedVideo(std::move(*image));
    // The camera's newest picture stands in for its own: decoding it exactly is the
    // exact frame's work.
    const bool wantsCamera = !renderer_ || renderer_->hasCamera();
    if (c.cameraTrackID && wantsCamera)
        if (const CompositionTrack* camera = c.composition.track(*c.cameraTrackID))
            if (const std::optional<FileTime> cameraAt = locate(*camera, outputSeconds))
                for (const Cached& cached : cache_)
                    if (cached.file == cameraAt->file) {
                        frames.camera = cached.image;
                        break;
                    }
    return frames;
}

QImage StudioFrameSource::frame(double outputSeconds) {
    const SourceFrames frames = sourceFrames(outputSeconds);
    if (!renderer_)
        throw StudioFrameError::frameNotRendered();
    QImage mask;
    if (segmenter_ && !frames.camera.isNull() && renderer_->settings().cameraRemoveBackground())
        mask = segmenter_->mask(frames.camera);
    return renderer_->render(frames.screen, frames.camera, mask, frames.sourceTime);
}
