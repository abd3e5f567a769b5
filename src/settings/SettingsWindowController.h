#pragma once

// The settings window.
// TODO(settings): the settings window and its pages replace this minimal form.
namespace SettingsWindowController {
// Opens (creating it once) the settings window on its current page.
void show();
} // namespace SettingsWindowController
