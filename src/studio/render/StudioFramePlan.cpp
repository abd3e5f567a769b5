/*
 * Converts between output seconds and frame numbers, and makes frame sources that share the plan's
 * parts.
 */
#include "studio/render/StudioFramePlan.h"

#include "studio/render/PersonSegmenter.h"
#include "studio/render/StudioFrameSource.h"

#include <algorithm>
#include <cmath>

int64_t StudioFramePlan::frameCount() const {
    if (!composition || fps <= 0)
        return 0;
    return std::max<int64_t>(0, std::llround(composition->seconds() * fps));
}

int64_t StudioFramePlan::frameAt(double seconds) const {
    const int64_t count = frameCount();
    if (count <= 0)
        return -1;
    // NaN fails the comparison and gives frame 0; casting it to an integer would be undefined.
    if (!std::isfinite(seconds))
        return seconds > 0 ? count - 1 : 0;
    // A product of 2.9999999 gives frame 3, not 2.
    return std::clamp<int64_t>(int64_t(std::floor(seconds * fps + 1e-6)), 0, count - 1);
}

std::unique_ptr<StudioFrameSource> StudioFramePlan::makeSource() const {
    return std::make_unique<StudioFrameSource>(composition, renderer, segmenter);
}
