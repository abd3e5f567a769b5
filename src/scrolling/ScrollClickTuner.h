#pragma once

// How many wheel clicks each automatic scroll step sends. It starts with 3 and learns the
// pixels one click moves from the stitcher's offsets, then aims at 0.55 × the area's height
// (or width), never above 0.8 × of it; a frame that did not fit halves the next step.
class ScrollClickTuner {
public:
    // `extent`: the area's height (width when horizontal) in pixels.
    explicit ScrollClickTuner(double extent)
        : extent_(extent) {}

    int clicks() const { return clicks_; }
    // The clicks of the last step moved the content `rows` pixels.
    void moved(long long rows);
    // The last step's frame could not be placed: it scrolled too far.
    void noOverlap();

    static constexpr int kStart = 3;
    static constexpr double kAim = 0.55;
    static constexpr double kMost = 0.8;

private:
    double extent_;
    int clicks_ = kStart;
};
