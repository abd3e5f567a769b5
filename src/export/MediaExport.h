#pragma once

#include <QFuture>
#include <QImage>
#include <QSize>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

// The size of an MPEG-4 export: the source's, or fitted within 1920 × 1080 or 1280 × 720.
enum class MP4Quality { original, p1080, p720 };

constexpr std::array<MP4Quality, 3> allMP4Qualities{MP4Quality::original, MP4Quality::p1080,
                                                    MP4Quality::p720};
QString toString(MP4Quality quality);
std::optional<MP4Quality> mp4QualityFromString(const QString& raw);
// "Original", "1080p", "720p".
QString label(MP4Quality quality);

// A span of a movie: start and length in seconds.
struct MediaTimeRange {
    double start = 0;
    double duration = 0;
};

// Video services shared by the recorder, the editors, the library and the self-checks:
// duration and size texts, poster frames, and GIF and MPEG-4 exports.
//
// The exports and posters run on the global thread pool and hand back a QFuture; a failed
// export carries a RecorderError. The ...Blocking forms do the same work on the calling
// thread, for code that already runs on a worker. Progress callbacks get the fraction done
// (0 to 1, the last call exactly 1) on the worker thread.
namespace MediaExport {

using Progress = std::function<void(double)>;

// Minutes and two-digit seconds of the rounded duration: 65 → "1:05", 3725 → "62:05".
QString durationString(double seconds);
// A byte count in decimal units: "0 bytes", "1 byte", "12 KB", "1.2 MB", "1.23 GB".
QString byteCountString(qint64 bytes);
// The size of the file at `path` as byteCountString(); a missing file counts 0 bytes.
QString fileSizeString(const QString& path);

// The highest frame rate a GIF can play: its delays are whole hundredths of a second and
// players stretch delays below 2 hundredths.
constexpr int maxGIFFrameRate = 50;
// Frames of a GIF of `length` seconds at `fps` (already limited): at least one.
int gifFrameCount(double length, int fps);
// The delay of each frame in hundredths, so that frame i ends as close as possible to
// (i + 1) / fps seconds; never below 2.
std::vector<int> gifDelays(int frameCount, int fps);
// The GIF size of a video shown at `display`: no wider than `maxWidth` (0 or less: no limit).
QSize gifSize(QSize display, int maxWidth);
// The MPEG-4 size of a video shown at `display` for `quality`: fitted within the preset's
// box (turned for portrait video), never enlarged, both sides even.
QSize mp4Size(QSize display, MP4Quality quality);

// A frame at 0.1 s, upright and fitted within maxPixel × maxPixel (never enlarged); none
// when the file has no readable video.
std::optional<QImage> posterBlocking(const QString& path, double maxPixel);
QFuture<std::optional<QImage>> poster(const QString& path, double maxPixel);

// An animated GIF of `range` (none: the whole movie) at `fps` frames per second (at most
// maxGIFFrameRate), no wider than `maxWidth`. Throws RecorderError.
void exportGIFBlocking(const QString& source, std::optional<MediaTimeRange> range, int fps,
                       int maxWidth, const QString& destination, const Progress& progress = {});
QFuture<void> exportGIF(const QString& source, std::optional<MediaTimeRange> range, int fps,
                        int maxWidth, const QString& destination, Progress progress = {});

// An H.264 + AAC movie of `range` at `quality`; `mute` leaves the sound out. The display
// rotation is kept. Throws RecorderError.
void exportMP4Blocking(const QString& source, std::optional<MediaTimeRange> range,
                       MP4Quality quality, bool mute, const QString& destination,
                       const Progress& progress = {});
QFuture<void> exportMP4(const QString& source, std::optional<MediaTimeRange> range,
                        MP4Quality quality, bool mute, const QString& destination,
                        Progress progress = {});

} // namespace MediaExport
