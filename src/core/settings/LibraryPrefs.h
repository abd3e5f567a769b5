#pragma once

#include "core/settings/Setting.h"

// The capture library: how many days a capture is kept (0: forever).
namespace LibraryPrefs {

inline const Setting<qint64> historyRetentionDays{"historyRetentionDays", 30};

} // namespace LibraryPrefs
