/*
 * Reads the monotonic clock as seconds, with nanoseconds as the fraction.
 */
#include "platform/clock/HostClock.h"

#include <time.h>

namespace HostClock {

double now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

} // namespace HostClock
