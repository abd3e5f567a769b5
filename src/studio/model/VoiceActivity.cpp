/*
 * Turns a recording's sound into a mask of speaking and silent windows and answers questions about
 * it. analyze() reduces the samples to one level per window and hands them to fromLevels(), which
 * picks a threshold, cleans up the mask and constructs the object. The constructor then works out
 * each window's distance to the speech before and after it. presence() looks up those distances,
 * while silences() scans the mask.
 */
#include "studio/model/VoiceActivity.h"

#include "platform/media/AudioDecoder.h"
#include "platform/media/MediaError.h"

#include <QtConcurrent>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kRate = 16000;
constexpr size_t kWindow = 800; // 50 ms at 16 kHz
constexpr size_t kFewestWindows = 5;
constexpr double kSilentDb = -120;
constexpr double kLowestThresholdDb = -55;
constexpr double kAboveNoiseDb = 10;
constexpr double kLongestFilledGap = 0.35; // seconds: shorter interior gaps become speech
constexpr double kShortestBurst = 0.15;    // seconds: shorter bursts are dropped
constexpr double kFadeOut = 0.4;
constexpr double kFadeIn = 0.3;

// The floor keeps log10 away from zero, where it gives minus infinity. The branches meet there: 10
// * log10(1e-12) is -120. A mean square of 0.01 gives -20 dB.
double levelDb(double meanSquare) {
    return meanSquare <= 1e-12 ? kSilentDb : 10 * std::log10(meanSquare);
}

// Sets every run of `value` in `mask` that `change(a, b)` picks to the other value.
template <typename Pick> void flipRuns(std::vector<bool>& mask, bool value, Pick change) {
    const size_t n = mask.size();
    size_t i = 0;
    while (i < n) {
        if (mask[i] != value) {
            ++i;
            continue;
        }
        // The run is the half-open range from i to b, and `change` gets it in that form.
        size_t b = i;
        while (b < n && mask[b] == value)
            ++b;
        if (change(i, b))
            std::fill(mask.begin() + std::ptrdiff_t(i), mask.begin() + std::ptrdiff_t(b), !value);
        i = b;
    }
}

} // namespace

VoiceActivity::VoiceActivity(double step, std::vector<bool> speaking)
    : step_(step)
    , speaking_(std::move(speaking)) {
    const size_t n = speaking_.size();
    sinceSpeech_.resize(n);
    untilSpeech_.resize(n);
    // Starting at kNever puts windows with no speech on that side far beyond any fade. For silent,
    // speaking, silent, silent at 0.05 s, sinceSpeech_ is kNever + 0.05, 0, 0.05, 0.1, and
    // untilSpeech_ is 0.05, 0, kNever + 0.1, kNever + 0.05.
    double running = kNever;
    for (size_t i = 0; i < n; ++i) {
        running = speaking_[i] ? 0 : running + step_;
        sinceSpeech_[i] = running;
    }
    running = kNever;
    for (size_t i = n; i-- > 0;) {
        running = speaking_[i] ? 0 : running + step_;
        untilSpeech_[i] = running;
    }
}

std::optional<VoiceActivity> VoiceActivity::fromLevels(const std::vector<double>& levels) {
    const size_t n = levels.size();
    if (n < kFewestWindows)
        return std::nullopt;
    std::vector<double> sorted = levels;
    // The noise level is the one 15% up from the quietest: index 15 of 100 windows, index 0 of 5.
    const size_t at = n * 15 / 100;
    // Works on a copy because `levels` must stay in time order for the mask. Only the element at
    // `at` has to reach its sorted place, so a full sort is not needed.
    std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(at), sorted.end());
    // Noise at -60 dB gives a threshold of -50; digital silence at -120 would give -110, so the
    // lower bound of -55 applies.
    const double threshold = std::max(kLowestThresholdDb, sorted[at] + kAboveNoiseDb);

    std::vector<bool> mask(n);
    for (size_t i = 0; i < n; ++i)
        mask[i] = levels[i] > threshold;
    // Pauses inside speech are filled; silence at either end never is.
    flipRuns(mask, false, [n](size_t a, size_t b) {
        return a > 0 && b < n && double(b - a) * kStep < kLongestFilledGap;
    });
    // Must follow the gap filling. Two bursts of 0.1 s with 0.1 s between them have become one of
    // 0.3 s by now and stay; in the other order both would be dropped.
    flipRuns(mask, true, [](size_t a, size_t b) { return double(b - a) * kStep < kShortestBurst; });
    return VoiceActivity(kStep, std::move(mask));
}

std::optional<VoiceActivity> VoiceActivity::analyze(const QString& path, const StopCheck& stop) {
    // Only one level per window is kept, never the samples.
    std::vector<double> levels;
    // Kept outside the callback because a window may span several decoded blocks. A remainder
    // shorter than a window gives no level: 2000 samples make two levels and leave 400 unused.
    double sum = 0;
    size_t filled = 0;
    try {
        const bool finished = AudioDecoder::decodeMixedFloat(
            path, kRate,
            [&](const float* samples, size_t frames, int) {
                for (size_t i = 0; i < frames; ++i) {
                    sum += double(samples[i]) * samples[i];
                    if (++filled == kWindow) {
                        levels.push_back(levelDb(sum / double(kWindow)));
                        sum = 0;
                        filled = 0;
                    }
                }
            },
            stop);
        if (!finished)
            return std::nullopt;
    } catch (const MediaError&) {
        return std::nullopt; // unreadable sound counts as none
    }
    return fromLevels(levels);
}

QFuture<std::optional<VoiceActivity>> VoiceActivity::analyzeAsync(const QString& path) {
    // The path is captured by value because the task can outlive the call. The promise serves as
    // the stop check, so cancelling the future ends the decoding.
    return QtConcurrent::run([path](QPromise<std::optional<VoiceActivity>>& promise) {
        promise.addResult(analyze(path, [&promise] { return promise.isCanceled(); }));
    });
}

// For speaking, three silent windows, speaking at 0.05 s and a minimum of 0.1, the result is one
// pair, (0.05, 0.2).
std::vector<std::pair<double, double>> VoiceActivity::silences(double minimum) const {
    std::vector<std::pair<double, double>> found;
    const size_t n = speaking_.size();
    std::optional<size_t> start;
    for (size_t i = 0; i < n; ++i) {
        if (!speaking_[i]) {
            if (!start)
                start = i;
            continue;
        }
        if (start && double(i - *start) * step_ >= minimum)
            found.emplace_back(double(*start) * step_, double(i) * step_);
        start.reset();
    }
    // A silence that lasts to the end has no speaking window to close it, so it is closed here.
    if (start && double(n - *start) * step_ >= minimum)
        found.emplace_back(double(*start) * step_, double(n) * step_);
    return found;
}

// Takes the larger of two fades, so a short silence may dip only partly before rising again. With
// a hold of 1 s, 1.2 s after speech gives 0.5, and so does 0.15 s before speech. With no windows
// at all the speaker counts as present.
double VoiceActivity::presence(double time, double hold) const {
    const size_t n = speaking_.size();
    if (n == 0)
        return 1;
    // The index stays a double until it is known to be in range, since converting an out-of-range
    // double to size_t is undefined. At a step of 0.05, time 0.12 reads window 2.
    const double index = std::trunc(time / step_);
    // A time that is not a number reads the first window, like a negative one.
    const size_t i = !(index > 0) ? 0 : index >= double(n - 1) ? n - 1 : size_t(index);
    const double x = (sinceSpeech_[i] - hold) / kFadeOut;
    const double fadeOut = x < 0 ? 1 : 1 - std::min(x, 1.0);
    const double y = untilSpeech_[i] / kFadeIn;
    const double fadeIn = y < 1 ? 1 - y : 0;
    return std::max({fadeOut, fadeIn, 0.0});
}
