/*
 * Derives the number of output frames and the frame source from the plan.
 */
#include "studio/StudioFramePlan.h"

#include "studio/PersonSegmenter.h"
#include "studio/StudioFrameSource.h"

#include <cmath>

int64_t StudioFramePlan::frameCount() const {
    if (!composition || fps <= 0)
        return 0;
    // Rounds to the nearest frame: 2.51 seconds at 30 fps is 75.3, so 75.
    return std::max<int64_t>(0, std::llround(composition->seconds() * fps));
}

std::unique_ptr<StudioFrameSource> StudioFramePlan::makeSource() const {
    return std::make_unique<StudioFrameSource>(composition, renderer, segmenter);
}
