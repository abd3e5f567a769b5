/*
 * Turns a movie into a GIF, an MPEG-4 file or a poster image, and formats durations and byte
 * counts as text. The blocking functions work on the calling thread, and their future-returning
 * partners run them through Async::run with copied arguments. A GIF export samples the movie for a
 * palette first and writes frames second, while an MPEG-4 export works out size and range and
 * leaves the rest to MediaTranscoder. Exports turn a MediaError into a RecorderError; posters turn
 * it into an empty result.
 */
#include "export/MediaExport.h"

#include "core/Async.h"
#include "export/RecorderError.h"
#include "platform/media/GifWriter.h"
#include "platform/media/MediaError.h"
#include "platform/media/MediaReader.h"
#include "platform/media/MediaTranscoder.h"
#include "util/FileUtil.h"
#include "util/VideoInfo.h"

#include <QFileInfo>
#include <cmath>

QString toString(MP4Quality quality) {
    switch (quality) {
    case MP4Quality::original:
        return QStringLiteral("original");
    case MP4Quality::p1080:
        return QStringLiteral("p1080");
    case MP4Quality::p720:
        return QStringLiteral("p720");
    }
    return {};
}

// Compares against toString() of each entry in allMP4Qualities, so a new quality must be added to
// both. The match is exact: "p1080" is found, the label "1080p" is not.
std::optional<MP4Quality> mp4QualityFromString(const QString& raw) {
    for (MP4Quality q : allMP4Qualities)
        if (toString(q) == raw)
            return q;
    return std::nullopt;
}

QString label(MP4Quality quality) {
    switch (quality) {
    case MP4Quality::original:
        return QStringLiteral("Original");
    case MP4Quality::p1080:
        return QStringLiteral("1080p");
    case MP4Quality::p720:
        return QStringLiteral("720p");
    }
    return {};
}

namespace MediaExport {

namespace {

// Decoded GIF frames are kept for the second pass up to this many bytes; longer or larger
// GIFs decode the movie a second time instead of holding every frame in memory.
constexpr qint64 kFrameCacheBytes = 256LL * 1024 * 1024;

// An export never writes over the file it reads.
void refuseSameFile(const QString& source, const QString& destination) {
    // Both exports call this before opening the source, so a refused export leaves the file
    // untouched.
    if (FileUtil::sameFile(source, destination))
        throw RecorderError::unsupported(
            QStringLiteral("The export can't replace the video it is made from."));
}

std::unique_ptr<MediaReader> openVideo(const QString& path) {
    std::unique_ptr<MediaReader> reader;
    try {
        reader = MediaReader::open(path);
    } catch (const MediaError& e) {
        throw RecorderError::unsupported(e.message());
    }
    // Callers size and sample frames without asking again, so a file without video has to stop
    // here.
    if (!reader->probe().hasVideo)
        throw RecorderError::unsupported(QStringLiteral("This file has no video."));
    return reader;
}

QSize fitWithin(QSize size, QSize box) {
    // An empty size would divide by zero below, so it goes back unchanged.
    if (size.isEmpty())
        return size;
    // The 1.0 prevents enlarging, and the tighter side decides: 3840 × 1600 in 1920 × 1080 takes
    // min(1, 0.5, 0.675) and becomes 1920 × 800.
    const double scale =
        std::min({1.0, double(box.width()) / size.width(), double(box.height()) / size.height()});
    return QSize(std::max(1, int(std::lround(size.width() * scale))),
                 std::max(1, int(std::lround(size.height() * scale))));
}

// The delay in hundredths of the next frame after `written` frames that lasted `total`:
// it ends at the rounded time of (written + 1) / fps, so rounding never accumulates, and
// lasts at least 2 hundredths.
int nextGIFDelay(int written, long long total, int fps) {
    // At 30 fps the targets are 3, 7 and 10, giving delays of 3, 4 and 3. `fps` must be positive,
    // as it is the divisor.
    const long long target = std::llround(100.0 * (written + 1) / fps);
    return int(std::max(2LL, target - total));
}

// 4:2:0 video needs even sides; rounding down keeps the size within its box.
int evenAtLeastTwo(int v) {
    // Clearing the lowest bit turns 545 into 544; a side of 1 would become 0, hence the minimum.
    return std::max(2, v & ~1);
}

} // namespace

QString durationString(double seconds) {
    // Rounding comes before the split into minutes and seconds, so 59.6 gives "1:00" and not
    // "0:60". Negative and non-finite durations count as 0.
    const long long whole = std::isfinite(seconds) ? std::max(0LL, std::llround(seconds)) : 0;
    return QString::asprintf("%lld:%02lld", whole / 60, whole % 60);
}

QString byteCountString(qint64 bytes) {
    if (bytes < 1000)
        return bytes == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(bytes);
    static const struct {
        const char* unit;
        int decimals;
    } units[] = {{"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}};
    double value = double(bytes);
    for (size_t i = 0; i < std::size(units); ++i) {
        value /= 1000.0;
        const double factor = std::pow(10.0, units[i].decimals);
        const double rounded = std::round(value * factor) / factor;
        // The rounded value is tested, not the exact one: 999,999 bytes would round to 1000 KB, so
        // the loop moves on and gives "1 MB". The last unit takes whatever is left, however large.
        if (rounded < 1000.0 || i + 1 == std::size(units)) {
            QString text = QString::number(rounded, 'f', units[i].decimals);
            // Zeros are trimmed only after a decimal point; otherwise "120" KB would shrink to
            // "12".
            if (text.contains('.')) {
                while (text.endsWith('0'))
                    text.chop(1);
                if (text.endsWith('.'))
                    text.chop(1);
            }
            return text + ' ' + QLatin1String(units[i].unit);
        }
    }
    return {};
}

QString fileSizeString(const QString& path) {
    const QFileInfo info(path);
    return byteCountString(info.isFile() ? info.size() : 0);
}

int gifFrameCount(double length, int fps) {
    // Zero, negative and non-finite lengths count as 0.1 s. A partial frame at the end is dropped:
    // 2.5 s at 15 fps is 37.5, so 37 frames.
    const double seconds = std::isfinite(length) ? std::max(0.1, length) : 0.1;
    return std::max(1, int(std::floor(seconds * fps)));
}

std::vector<int> gifDelays(int frameCount, int fps) {
    std::vector<int> delays;
    // A negative count would convert to a huge unsigned size here; clamped, it yields an empty
    // list.
    delays.reserve(std::max(0, frameCount));
    long long total = 0;
    for (int i = 0; i < frameCount; ++i) {
        const int delay = nextGIFDelay(i, total, fps);
        delays.push_back(delay);
        total += delay;
    }
    return delays;
}

QSize gifSize(QSize display, int maxWidth) {
    // With a positive limit, this also returns a display of zero width, so the division below
    // never sees zero. Only the width is limited: 1920 × 1080 at 640 becomes 640 × 360.
    if (maxWidth <= 0 || display.width() <= maxWidth)
        return display;
    return QSize(maxWidth, std::max(1, int(std::lround(double(display.height()) * maxWidth /
                                                       display.width()))));
}

QSize mp4Size(QSize display, MP4Quality quality) {
    QSize box;
    switch (quality) {
    case MP4Quality::original:
        box = display;
        break;
    case MP4Quality::p1080:
        box = QSize(1920, 1080);
        break;
    case MP4Quality::p720:
        box = QSize(1280, 720);
        break;
    }
    if (display.height() > display.width())
        box.transpose();
    const QSize fitted = fitWithin(display, box);
    // Evening out comes after fitting, because the fit can round to an odd side: 1920 × 817 for
    // p720 fits as 1280 × 545 and ends as 1280 × 544.
    return QSize(evenAtLeastTwo(fitted.width()), evenAtLeastTwo(fitted.height()));
}

std::optional<QImage> posterBlocking(const QString& path, double maxPixel) {
    try {
        auto reader = MediaReader::open(path);
        if (!reader->probe().hasVideo)
            return std::nullopt;
        // A `maxPixel` below 1 still asks for a box of one pixel.
        const int side = std::max(1, int(maxPixel));
        const QSize size = fitWithin(reader->probe().displaySize(), QSize(side, side));
        return reader->frameAt(0.1, size);
    } catch (const MediaError&) {
        return std::nullopt;
    }
}

QFuture<std::optional<QImage>> poster(const QString& path, double maxPixel) {
    // Captured by value, since the caller's path may be gone when the worker runs.
    return Async::run([=] { return posterBlocking(path, maxPixel); });
}

void exportGIFBlocking(const QString& source, std::optional<MediaTimeRange> range, int fps,
                       int maxWidth, const QString& destination, const Progress& progress) {
    // Checked first because the frame times and delays divide by the rate.
    if (fps <= 0)
        throw RecorderError::unsupported(QStringLiteral("GIF encoding failed."));
    refuseSameFile(source, destination);
    auto reader = openVideo(source);
    const double start = range ? range->start : 0.0;
    const double length = range ? range->duration : reader->probe().duration;
    // Above 50 frames per second the delays would fall below 2 hundredths and stretch the
    // GIF, so faster requests are sampled at 50.
    const int rate = std::min(fps, maxGIFFrameRate);
    // The count uses the limited rate, as do the sample times and delays: 2 s requested at 60 fps
    // becomes 100 frames at 50, still 2 s long.
    const int count = gifFrameCount(length, rate);
    const QSize size = gifSize(reader->probe().displaySize(), maxWidth);
    const auto report = [&](double fraction) {
        // An empty std::function would throw when called.
        if (progress)
            progress(fraction);
    };

    std::unique_ptr<GifWriter> writer;
    try {
        writer = GifWriter::create(size);
    } catch (const MediaError&) {
        throw RecorderError::unsupported(QStringLiteral("Could not create GIF file."));
    }
    // Frame i is taken at start + i / rate, so with start 3 and rate 10, frame 5 is at 3.5 s. A
    // MediaError becomes an empty frame, so that one undecodable spot doesn't end the export.
    auto frameAt = [&](MediaReader& r, int i) {
        try {
            return r.frameAt(start + double(i) / rate, size);
        } catch (const MediaError&) {
            return std::optional<QImage>();
        }
    };

    // First pass: the palette of the whole animation.
    std::vector<std::optional<QImage>> cache;
    qint64 cachedBytes = 0;
    // Once false it stays false, so the cache holds either one entry for every index or nothing.
    bool cacheComplete = true;
    int sampled = 0;
    for (int i = 0; i < count; ++i) {
        std::optional<QImage> frame = frameAt(*reader, i);
        if (frame) {
            writer->addPaletteSample(*frame);
            ++sampled;
        }
        // Failed frames are stored too, at no cost in bytes, to keep cache[i] matched to frame i.
        // At 4 bytes a pixel, an 800 × 600 frame takes 1,920,000 bytes, so 139 frames fit and the
        // 140th empties the cache.
        if (cacheComplete && cachedBytes + (frame ? frame->sizeInBytes() : 0) <= kFrameCacheBytes) {
            cachedBytes += frame ? frame->sizeInBytes() : 0;
            cache.push_back(std::move(frame));
        } else {
            cacheComplete = false;
            cache.clear();
        }
        report(0.5 * (i + 1) / count);
    }
    // Without a single sample there is no palette to build, and stopping here comes before the
    // writer is given the destination.
    if (sampled == 0)
        throw RecorderError::unsupported(QStringLiteral("GIF encoding failed."));

    try {
        writer->begin(destination);
    } catch (const MediaError&) {
        throw RecorderError::unsupported(QStringLiteral("Could not create GIF file."));
    }
    // Decoding starts over at frame 0 with a newly opened reader. Its failure throws openVideo()'s
    // own error.
    if (!cacheComplete)
        reader = openVideo(source);

    // Second pass: frames with delays that keep the GIF on the movie's timeline. A frame
    // that cannot be decoded repeats the one before; without one before it is left out.
    try {
        // Counts frames written, not indices tried. If frames 0 and 1 fail, frame 2 is the first
        // one written and its delay is worked out as such.
        int written = 0;
        long long total = 0;
        std::optional<QImage> last;
        for (int i = 0; i < count; ++i) {
            // Each cached entry is needed once, so moving it out lets its memory go as the pass
            // advances.
            std::optional<QImage> frame = cacheComplete ? std::move(cache[i]) : frameAt(*reader, i);
            if (!frame)
                frame = last;
            if (frame) {
                const int delay = nextGIFDelay(written, total, rate);
                writer->addFrame(*frame, delay);
                ++written;
                total += delay;
                last = std::move(frame);
            }
            // The last frame isn't reported here, so that 1.0 arrives only after finish() has
            // succeeded.
            if (i + 1 < count)
                report(0.5 + 0.5 * (i + 1) / count);
        }
        writer->finish();
    } catch (const MediaError&) {
        throw RecorderError::unsupported(QStringLiteral("GIF encoding failed."));
    }
    report(1.0);
}

QFuture<void> exportGIF(const QString& source, std::optional<MediaTimeRange> range, int fps,
                        int maxWidth, const QString& destination, Progress progress) {
    return Async::run(
        [=] { exportGIFBlocking(source, range, fps, maxWidth, destination, progress); });
}

void exportMP4Blocking(const QString& source, std::optional<MediaTimeRange> range,
                       MP4Quality quality, bool mute, const QString& destination,
                       const Progress& progress) {
    refuseSameFile(source, destination);
    // The probe is copied and the temporary reader closed at the end of this statement, before
    // transcoding opens the source.
    const MediaProbe probe = openVideo(source)->probe();
    TranscodeOptions options;
    if (range) {
        options.start = range->start;
        options.length = range->duration;
    }
    QSize size = mp4Size(probe.displaySize(), quality);
    // A movie stored as 1920 × 1080 with rotation 90 displays as 1080 × 1920; p720 fits that to
    // 720 × 1280, and the swap gives the encoder 1280 × 720.
    if (probe.rotation == 90 || probe.rotation == 270)
        size.transpose(); // the encoder stores the frame unrotated
    options.size = size;
    options.mute = mute;
    try {
        MediaTranscoder::toMP4(source, destination, options, progress);
    } catch (const MediaError& e) {
        throw RecorderError::unsupported(e.message());
    }
}

QFuture<void> exportMP4(const QString& source, std::optional<MediaTimeRange> range,
                        MP4Quality quality, bool mute, const QString& destination,
                        Progress progress) {
    return Async::run(
        [=] { exportMP4Blocking(source, range, quality, mute, destination, progress); });
}

} // namespace MediaExport
