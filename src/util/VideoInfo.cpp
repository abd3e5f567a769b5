/*
 * Turns what a MediaReader's probe reports into a VideoInfo, with a missing video track or a
 * thrown MediaError both ending as an empty optional, so callers test one result and catch
 * nothing.
 */
#include "util/VideoInfo.h"

#include "platform/media/MediaError.h"
#include "platform/media/MediaReader.h"

#include <QtConcurrent>

QSize VideoInfo::displaySize() const {
    // A quarter turn swaps the sides: 1920 × 1080 at 90 or 270 shows as 1080 × 1920, while 0 and
    // 180 keep them.
    return rotation == 90 || rotation == 270 ? naturalSize.transposed() : naturalSize;
}

std::optional<VideoInfo> VideoInfo::load(const QString& path) {
    try {
        const MediaProbe probe = MediaReader::open(path)->probe();
        if (!probe.hasVideo)
            return std::nullopt;
        return VideoInfo{probe.duration, probe.naturalSize, probe.hasAudio, probe.rotation};
    } catch (const MediaError&) {
        return std::nullopt;
    }
}

std::optional<VideoInfo> VideoInfo::loadPlayable(const QString& path) {
    try {
        const std::unique_ptr<MediaReader> reader = MediaReader::open(path);
        const MediaProbe probe = reader->probe();
        if (!probe.hasVideo)
            return std::nullopt;
        // The probe alone does not prove that frames decode, so the frame at 0 must also arrive
        // and be non-null.
        const auto first = reader->frameAt(0, QSize(64, 64));
        if (!first || first->isNull())
            return std::nullopt;
        return VideoInfo{probe.duration, probe.naturalSize, probe.hasAudio, probe.rotation};
    } catch (const MediaError&) {
        return std::nullopt;
    }
}

QFuture<std::optional<VideoInfo>> VideoInfo::loadAsync(const QString& path) {
    // The path is captured by value because the worker may run after the caller's string is gone.
    return QtConcurrent::run([path] { return load(path); });
}
