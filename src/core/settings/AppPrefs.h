#pragma once

#include "core/settings/Setting.h"

// Settings of the application as a whole: the hot-key table (JSON), whether the welcome was
// completed, and whether a configured build checks for updates by itself.
namespace AppPrefs {

inline const Setting<QByteArray> shortcuts{"shortcuts"};
inline const Setting<bool> onboardingCompleted{"onboardingCompleted", false};
inline const Setting<bool> automaticUpdateChecks{"automaticUpdateChecks", true};

} // namespace AppPrefs
