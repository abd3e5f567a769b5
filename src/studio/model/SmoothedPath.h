#pragma once

#include <QPointF>
#include <vector>

struct CursorTrack;

// A recording's pointer path resampled on a regular clock and smoothed with a Gaussian
// kernel, so that the drawn pointer and the zoom focus glide instead of jittering. Positions
// are fractions of the recorded picture (0.5, 0.5 is its middle). Built once per renderer;
// at() is a constant-time lookup, safe from any thread.
class SmoothedPath {
public:
    // Samples the track every 1/`rate` s from 0 over `duration` (at least 2 samples: times
    // 0 and 1/rate; the middle without a track or samples), then smooths with a kernel of
    // `sigma` seconds reaching 3 sigma, the end samples standing in beyond the ends. Sigma
    // of 0.001 s or less (or not a number) leaves the resampled track. A duration or rate
    // that is not finite, or a path longer than kLongestSeconds, is cut to what fits.
    SmoothedPath(const CursorTrack* track, double duration, double sigma, double rate);

    // Recordings longer than this are followed for this long only (then the last position).
    static constexpr double kLongestSeconds = 4 * 3600;

    // The position at `time`; before 0 the first sample, after the end the last.
    QPointF at(double time) const;

    double dt() const { return dt_; }
    const std::vector<double>& xs() const { return xs_; }
    const std::vector<double>& ys() const { return ys_; }

private:
    double dt_;
    std::vector<double> xs_;
    std::vector<double> ys_;
};
