/*
 * Works through a recording's audio tracks in two passes: blockLevels() decodes a track to measure
 * how loud each stretch is, then settingsFor() turns those levels into the filter chain that
 * VoiceFilter::render() applies. The only state kept between runs is the cleaned files themselves:
 * process() asks usableCleanedFile() first and skips both passes for a track that already has one.
 * processAsync() runs the same loop on a worker and hands the future's cancellation down as the
 * stop check.
 */
#include "studio/render/VoiceCleanup.h"

#include "export/RecorderError.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/MediaError.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent>
#include <algorithm>
#include <cmath>

namespace VoiceCleanup {

namespace {

constexpr double kBlockSeconds = 0.05;
constexpr double kNoBlocksFloorDb = -60;
constexpr double kSilentDb = -120;
constexpr double kAboveFloorDb = 8;
constexpr double kHighestExpanderThresholdDb = -20;
constexpr double kLengthTolerance = 0.1; // seconds

// Takes the list by value because nth_element reorders it. The list must not be empty and the
// percent must stay below 100, or the index falls past the end. With 40 levels, 15 percent gives
// index 6, the seventh lowest.
double percentile(std::vector<double> levels, int percent) {
    const size_t at = levels.size() * size_t(percent) / 100;
    std::nth_element(levels.begin(), levels.begin() + std::ptrdiff_t(at), levels.end());
    return levels[at];
}

// The level (dB) of every 50 ms block of the track, over all its channels; the last,
// shorter block counts too.
std::vector<double> blockLevels(const QString& path, int track, int sampleRate,
                                const StopCheck& stop) {
    // At 48000 Hz a block is 2400 frames. The lower bound of 1 matters because the frame counter
    // is compared after its increment and would never equal 0.
    const size_t block = size_t(std::max(1.0, std::floor(sampleRate * kBlockSeconds)));
    std::vector<double> levels;
    double sum = 0;
    size_t frames = 0;
    size_t values = 0;
    const auto close = [&] {
        const double meanSquare = sum / double(values);
        // A mean square of 1e-12 is exactly -120 dB, so the fixed value joins the curve without a
        // step and the logarithm never sees 0.
        levels.push_back(meanSquare <= 1e-12 ? kSilentDb : 10 * std::log10(meanSquare));
        sum = 0;
        frames = 0;
        values = 0;
    };
    // The running sums live outside the callback, so a block may span several decoded chunks.
    const bool finished = AudioDecoder::decodeTrackFloat(
        path, track,
        [&](const float* samples, size_t count, int channels) {
            for (size_t f = 0; f < count; ++f) {
                for (int c = 0; c < channels; ++c) {
                    const double v = samples[f * size_t(channels) + size_t(c)];
                    sum += v * v;
                }
                // Frames measure time, values measure samples over all channels: a 2400-frame
                // stereo block divides its sum by 4800, which keeps levels comparable between mono
                // and stereo.
                values += size_t(channels);
                if (++frames == block)
                    close();
            }
        },
        stop);
    if (!finished)
        throw RecorderError::unsupported(QStringLiteral("Voice clean-up failed."));
    // When the track ends exactly on a block boundary nothing is pending, and closing again would
    // divide 0 by 0.
    if (values > 0)
        close();
    return levels;
}

} // namespace

QString cleanedFile(const QString& videoPath, int track) {
    const QFileInfo info(videoPath);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf('.');
    // A name whose only dot comes first has no extension to cut: ".mov" gives ".mov.clean-0.m4a".
    const QString base = dot > 0 ? name.left(dot) : name;
    return info.dir().filePath(base + QStringLiteral(".clean-%1.m4a").arg(track));
}

bool cleanedLengthFits(double cleanedSeconds, double trackSeconds) {
    return std::abs(cleanedSeconds - trackSeconds) <= kLengthTolerance;
}

std::optional<QString> usableCleanedFile(const QString& videoPath, int track, double trackSeconds) {
    const QString path = cleanedFile(videoPath, track);
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    // A file that cannot be probed counts as not usable, so process() renders it again instead of
    // failing. Exceptions other than MediaError still reach the caller.
    try {
        const AudioDecoder::FileInfo info = AudioDecoder::probe(path);
        if (info.tracks.size() == 1 &&
            cleanedLengthFits(info.tracks.front().duration, trackSeconds))
            return path;
    } catch (const MediaError&) {
    }
    return std::nullopt;
}

double noiseFloor(const std::vector<double>& levels) {
    return levels.empty() ? kNoBlocksFloorDb : percentile(levels, 15);
}

// The 90th percentile rather than the maximum, so a few loud blocks such as a knock do not set the
// make-up gain.
double speechLevel(const std::vector<double>& levels) {
    return levels.empty() ? kNoBlocksFloorDb : percentile(levels, 90);
}

VoiceFilter::Settings settingsFor(const std::vector<double>& levels, int channels) {
    VoiceFilter::Settings s;
    // A floor of -60 dB gives a threshold of -52 dB; a floor of -25 dB would give -17 dB and is
    // held at -20 dB.
    s.expanderThresholdDb =
        std::min(noiseFloor(levels) + kAboveFloorDb, kHighestExpanderThresholdDb);
    // Above its threshold the compressor keeps 1/ratio of the excess.
    const double over = speechLevel(levels) - s.compressorThresholdDb;
    // With a threshold of -24 dB, a ratio of 3 and speech at -12 dB, the excess is 12 dB, the
    // compressor takes off 8 dB and the gain gives 8 dB back. Speech at or below the threshold is
    // not compressed and gets no gain.
    s.makeUpGainDb = over > 0 ? over * (1 - 1 / s.compressorRatio) : 0;
    s.channels = channels == 1 ? 1 : 2;
    s.bitRate = channels == 1 ? 128000 : 192000;
    return s;
}

std::vector<QString> process(const QString& videoPath, const StopCheck& stop) {
    const AudioDecoder::FileInfo source = AudioDecoder::probe(videoPath);
    std::vector<QString> cleaned;
    // Each pass of the loop adds exactly one path or throws, so a position in the result is also
    // the track's index.
    for (size_t i = 0; i < source.tracks.size(); ++i) {
        const AudioDecoder::TrackInfo& track = source.tracks[i];
        const int index = int(i);
        if (const std::optional<QString> usable =
                usableCleanedFile(videoPath, index, track.duration)) {
            cleaned.push_back(*usable);
            continue;
        }
        const std::vector<double> levels = blockLevels(videoPath, index, track.sampleRate, stop);
        const QString target = cleanedFile(videoPath, index);
        VoiceFilter::Settings settings = settingsFor(levels, track.channels);
        settings.frames = track.frames;
        if (!VoiceFilter::render(videoPath, index, settings, target, stop))
            throw RecorderError::unsupported(QStringLiteral("Voice clean-up failed."));
        cleaned.push_back(target);
    }
    return cleaned;
}

QFuture<std::vector<QString>> processAsync(const QString& videoPath) {
    // The path is captured by value because the worker may outlive the caller's string.
    return QtConcurrent::run([videoPath](QPromise<std::vector<QString>>& promise) {
        try {
            promise.addResult(process(videoPath, [&promise] { return promise.isCanceled(); }));
        } catch (...) {
            // Passed on as thrown, so the caller can show a UserError's message.
            promise.setException(std::current_exception());
        }
    });
}

} // namespace VoiceCleanup
