#pragma once

#include "settings/SettingsPage.h"

#include <optional>

// The settings window.
// TODO(settings): the settings window and its pages replace this minimal form, which only
// records the call in the test log.
namespace SettingsWindowController {
// Opens (creating it once) the settings window and brings it to the front; with a page it
// switches to that page, without one it keeps the page it shows.
void show(std::optional<SettingsPage> page = std::nullopt);
} // namespace SettingsWindowController
