#pragma once

#include "core/Defaults.h"
#include "core/Prefs.h"

#include <memory>

// User defaults of a test's own, in memory, with the capture, quick-access and library
// defaults registered as the application registers them at launch.
inline std::unique_ptr<Defaults> registeredDefaults() {
    std::unique_ptr<Defaults> defaults = Defaults::inMemory();
    Prefs::registerDefaults(*defaults);
    return defaults;
}
