#pragma once

#include "core/settings/Setting.h"

// The tools: the colour picker's text format (its raw value).
namespace ToolPrefs {

inline const Setting<QString> colorPickerFormat{"colorPickerFormat"};

} // namespace ToolPrefs
