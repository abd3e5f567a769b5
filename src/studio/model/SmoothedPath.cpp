/*
 * Resamples the pointer track at even steps, blurs the x and y lists separately with one shared
 * set of Gaussian weights, and answers at() by linear interpolation between two neighbouring
 * samples. All the heavy work happens in the constructor, and both lists keep the same length
 * throughout.
 */
#include "studio/model/SmoothedPath.h"

#include "recording/core/CursorTrack.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kNoSmoothing = 0.001; // seconds of sigma at or below which nothing smooths

// Convolves `values` with the normalised `weights` (2h + 1 of them), the end values standing
// in beyond both ends.
std::vector<double> smoothed(const std::vector<double>& values, const std::vector<double>& weights,
                             double total) {
    const long n = long(values.size());
    const long h = long(weights.size() / 2);
    std::vector<double> out(values.size());
    for (long i = 0; i < n; ++i) {
        double sum = 0;
        // The whole window lies inside the list here, so the indices need no clamping.
        if (i - h >= 0 && i + h < n) {
            const double* v = values.data() + (i - h);
            for (long k = 0; k <= 2 * h; ++k)
                sum += weights[size_t(k)] * v[k];
        } else {
            // At i = 0 with h = 3, offsets -3 to 0 all read the first value.
            for (long k = -h; k <= h; ++k)
                sum += weights[size_t(k + h)] * values[size_t(std::clamp(i + k, 0L, n - 1))];
        }
        out[size_t(i)] = sum / total;
    }
    return out;
}

} // namespace

SmoothedPath::SmoothedPath(const CursorTrack* track, double duration, double sigma, double rate)
    : dt_(1 / (rate > 0 && std::isfinite(rate) ? rate : 120)) {
    // Repeats the fallback used for dt_ in the initialiser, so that rate and dt_ stay reciprocal.
    if (!(rate > 0 && std::isfinite(rate)))
        rate = 120;
    const double samples = std::isfinite(duration) ? std::min(duration, kLongestSeconds) * rate : 0;
    const size_t n = std::isfinite(samples) && samples > 0 ? size_t(samples) : 0;
    // Rounding down plus 2 puts the last sample past the end: 0.505 s at 120 Hz gives 60.6, so 62
    // samples, the last at about 0.508 s.
    const size_t count = std::max<size_t>(2, n + 2);
    xs_.assign(count, 0.5);
    ys_.assign(count, 0.5);
    if (track && !track->samples.isEmpty())
        for (size_t i = 0; i < count; ++i) {
            const QPointF p = track->position(double(i) * dt_).value_or(QPointF(0.5, 0.5));
            xs_[i] = p.x();
            ys_[i] = p.y();
        }
    if (!(sigma > kNoSmoothing))
        return;
    // Beyond the path's own length a wider kernel only repeats the end samples.
    const double reach = std::min(3 * sigma * rate, double(count));
    // A sigma of 0.1 s at 120 Hz reaches 36 samples each way, making 73 weights.
    const size_t h = std::max<size_t>(1, size_t(reach));
    std::vector<double> weights(2 * h + 1);
    double total = 0;
    for (size_t k = 0; k < weights.size(); ++k) {
        const double x = (double(k) - double(h)) * dt_ / sigma;
        weights[k] = std::exp(-0.5 * x * x);
        total += weights[k];
    }
    xs_ = smoothed(xs_, weights, total);
    ys_ = smoothed(ys_, weights, total);
}

QPointF SmoothedPath::at(double time) const {
    double u = time / dt_;
    if (!(u >= 0))
        u = 0;
    // Stops one short of the final sample, because i + 1 is read below.
    const size_t last = xs_.size() - 2;
    const size_t i = u >= double(last) ? last : size_t(u);
    // Past the end u - i exceeds 1, and the cap then returns exactly the last sample.
    const double f = std::min(1.0, u - double(i));
    return {xs_[i] + f * (xs_[i + 1] - xs_[i]), ys_[i] + f * (ys_[i + 1] - ys_[i])};
}
