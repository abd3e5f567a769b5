#pragma once

#include <vector>

struct CursorTrack;

// When the pointer moves and rests, on a 30 Hz clock, and from that its opacity: it fades
// out once it has rested for `delay` seconds and back in just before it moves again. Built
// once per renderer; alpha() is a constant-time lookup, safe from any thread.
class CursorVisibility {
public:
    // Enabled only with `hideWhenIdle` and a track; otherwise the pointer always shows. A
    // duration that is not finite, or longer than SmoothedPath::kLongestSeconds, is cut.
    CursorVisibility(const CursorTrack* track, double duration, bool hideWhenIdle, double delay);

    // The pointer's opacity at `time`, 0 to 1; before 0 the first step, after the end the last.
    double alpha(double time) const;

    double dt() const { return dt_; }
    bool enabled() const { return enabled_; }
    const std::vector<double>& sinceMove() const { return sinceMove_; }
    const std::vector<double>& untilMove() const { return untilMove_; }

private:
    double dt_ = 1.0 / 30;
    std::vector<double> sinceMove_;
    std::vector<double> untilMove_;
    double delay_;
    bool enabled_;
};
