#pragma once

#include <functional>

// Asked between pieces of long media work: true when the caller no longer wants the result,
// so the work stops early. An empty check never stops.
using StopCheck = std::function<bool()>;

inline bool stopRequested(const StopCheck& stop) {
    return stop && stop();
}
