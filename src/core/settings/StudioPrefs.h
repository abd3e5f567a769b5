#pragma once

#include "core/settings/Setting.h"

// The Studio: the look saved as default for new projects (JSON).
namespace StudioPrefs {

inline const Setting<QByteArray> defaultLook{"studioDefaultLook"};

} // namespace StudioPrefs
