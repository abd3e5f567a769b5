/*
 * Recomputes the click count from each measured movement and halves it after a misfit, never going
 * below 1.
 */
#include "scrolling/ScrollClickTuner.h"

#include <algorithm>
#include <cmath>

void ScrollClickTuner::moved(long long rows) {
    if (rows <= 0 || clicks_ <= 0)
        return;
    const double perClick = double(rows) / clicks_;
    // With extent 800, 3 clicks that moved 300 rows make 100 per click: aim is 4, most is 6, so 4
    // are sent next.
    const int aim = int(std::lround(kAim * extent_ / perClick));
    const int most = int(std::floor(kMost * extent_ / perClick));
    clicks_ = std::max(1, std::min(aim, most));
}

void ScrollClickTuner::noOverlap() {
    clicks_ = std::max(1, clicks_ / 2);
}
