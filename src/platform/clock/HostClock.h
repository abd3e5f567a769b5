#pragma once

// The one clock every moment of a recording is measured on: frames, audio buffers, pointer
// samples, clicks and key presses. CLOCK_MONOTONIC, so that a change of the wall clock
// cannot move a recording's times.
namespace HostClock {
// Seconds since an arbitrary fixed point.
double now();
} // namespace HostClock
