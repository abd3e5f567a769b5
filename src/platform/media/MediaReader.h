#pragma once

#include "platform/media/StopCheck.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

// A span of a media file's own clock (its packets' time stamps), in seconds.
struct MediaSpan {
    double start = 0;
    double end = 0;
    double length() const { return end - start; }
    friend bool operator==(const MediaSpan&, const MediaSpan&) = default;
};

// One edit of a stream as it plays: `target` is where it lies on the file's clock; a
// segment that is not empty plays `source` of the stream's media there. The demuxer has
// already applied the file's edit list, so media segments map their span onto itself and
// a stream that starts late begins with an empty segment.
struct MediaSegment {
    bool empty = false;
    MediaSpan source;
    MediaSpan target;
    friend bool operator==(const MediaSegment&, const MediaSegment&) = default;
};

// One stream of a file: its index among the file's streams, the span its media covers and
// its segments.
struct MediaStreamProbe {
    int index = 0;
    MediaSpan range;
    std::vector<MediaSegment> segments;
    friend bool operator==(const MediaStreamProbe&, const MediaStreamProbe&) = default;
};

// What a media file holds, read from its container without decoding.
struct MediaProbe {
    double duration = 0;   // seconds
    bool hasVideo = false; // a decodable video stream
    bool hasAudio = false;
    QSize naturalSize;    // stored size of the first video stream
    int rotation = 0;     // clockwise degrees (0, 90, 180, 270) that show the video upright
    double frameRate = 0; // average frames per second of the video stream, 0 when unknown
    // Where frameAt() counts from on the file's clock: the container's start, seconds.
    double origin = 0;
    // The first decodable video stream (the one frameAt() shows), and every audio stream
    // in file order.
    std::optional<MediaStreamProbe> video;
    std::vector<MediaStreamProbe> audio;

    // The picture's size on screen: the natural size turned by the rotation.
    QSize displaySize() const {
        return rotation == 90 || rotation == 270 ? naturalSize.transposed() : naturalSize;
    }
};

// Reads one local media file: its probe, decoded video frames and the durations of its
// video frames. Not thread-safe; use one reader per thread.
class MediaReader {
public:
    virtual ~MediaReader() = default;

    // Opens `path` through the file protocol only. Throws MediaError.
    static std::unique_ptr<MediaReader> open(const QString& path);

    virtual const MediaProbe& probe() const = 0;

    // The frame on screen at `seconds` (the last one starting at or before it; the first
    // frame for earlier times, the last for later ones), turned upright and scaled to
    // `size` (upright orientation; an empty size keeps the natural size). Rising times
    // decode forward; an earlier time seeks. None when no frame can be decoded, or when
    // `stop` (asked between decoded frames) ended the decoding early; a later call goes on
    // from where it stopped.
    virtual std::optional<QImage> frameAt(double seconds, QSize size = {},
                                          const StopCheck& stop = {}) = 0;

    // The frame to show at once while frameAt(`seconds`) decodes its way there: when that
    // takes more than a few frames, the frame it starts from (the key frame a seek lands on,
    // or the frame at hand), scaled as frameAt() scales; frameAt(`seconds`) then goes on
    // from it without seeking again. None when the frame asked is that close already.
    virtual std::optional<QImage> nearFrame(double seconds, QSize size = {}) = 0;

    // Frame number `index` in stream order, decoded from the start (for animated images).
    virtual std::optional<QImage> frameAtIndex(int index) = 0;

    // How long each video frame is shown, in stream order, from the container's timing.
    virtual std::vector<double> frameDurations() = 0;
};
