/*
 * Synthesises a short click and keeps it as a sound file on disk. `url` runs `make` once per
 * process; `make` accepts an existing file that probes as expected, and otherwise writes the
 * samples to both channels and probes the result. A MediaError on the way ends as an empty
 * optional.
 */
#include "studio/render/ClickSound.h"

#include "core/AppPaths.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/MediaError.h"
#include "platform/media/SoundFile.h"

#include <QFileInfo>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace ClickSound {

namespace {

constexpr int kRate = 48000;
constexpr int kChannels = 2;
constexpr size_t kFrames = 3360; // 70 ms
constexpr uint32_t kSeed = 625341585;

// Compares format and length, not sample values, so after a change to `samples` a file already on
// disk is still accepted under the same name.
bool readsBackAsClick(const QString& path) {
    if (!QFileInfo(path).isFile())
        return false;
    try {
        const AudioDecoder::FileInfo info = AudioDecoder::probe(path);
        return info.container == QLatin1String("caf") && info.tracks.size() == 1 &&
               info.tracks[0].codec == QLatin1String("pcm_f32le") &&
               info.tracks[0].sampleRate == kRate && info.tracks[0].channels == kChannels &&
               info.tracks[0].frames == int64_t(kFrames);
    } catch (const MediaError&) {
        return false;
    }
}

} // namespace

std::vector<float> samples() {
    std::vector<float> out(kFrames);
    uint32_t state = kSeed;
    constexpr double pi = std::numbers::pi;
    for (size_t i = 0; i < kFrames; ++i) {
        const double t = double(i) / kRate;
        state = state * 1664525u + 1013904223u; // wraps modulo 2^32
        // Uses the top 24 bits, scaled to -1 up to 1; the noise dies fastest, falling to 1/e in
        // about 1.1 ms.
        const double noise =
            (2.0 * double(state >> 8) / 16777216.0 - 1.0) * 0.55 * std::exp(-900 * t);
        const double high = 0.45 * std::sin(2 * pi * 1900 * t) * std::exp(-160 * t);
        const double low = 0.2 * std::sin(2 * pi * 420 * t) * std::exp(-90 * t);
        out[i] = float(0.6 * (noise + high + low));
    }
    return out;
}

std::optional<QString> make(const QString& path) {
    if (readsBackAsClick(path))
        return path;
    if (!AppPaths::ensurePrivateFolder(QFileInfo(path).absolutePath()))
        return std::nullopt;
    const std::vector<float> mono = samples();
    std::vector<float> stereo(mono.size() * kChannels);
    for (size_t i = 0; i < mono.size(); ++i)
        stereo[2 * i] = stereo[2 * i + 1] = mono[i];
    try {
        SoundFile::writeCaf(path, stereo.data(), mono.size(), kChannels, kRate);
    } catch (const MediaError&) {
        return std::nullopt;
    }
    // What was written must read back, or compositions would lay a broken file under clicks.
    return readsBackAsClick(path) ? std::optional<QString>(path) : std::nullopt;
}

// The static is initialised once even under concurrent calls, and a failure is kept too, with no
// retry in this process.
std::optional<QString> url() {
    static const std::optional<QString> file =
        make(AppPaths::applicationSupport() + QStringLiteral("/Sounds/click-v1.caf"));
    return file;
}

} // namespace ClickSound
