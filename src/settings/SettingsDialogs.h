#pragma once

#include "settings/SettingsEnvironment.h"

// The settings window's own dialogs, as the application uses them (tests hand in fakes).
namespace SettingsDialogs {
// A modal question in the application's dialog style with the destructive button `accept`
// and Cancel (the default).
bool confirm(const SettingsEnvironment::Question& question, QWidget* parent);
// A modal folder dialog that can create folders, starting at `start`; "" when cancelled.
QString chooseFolder(const QString& start, QWidget* parent);
} // namespace SettingsDialogs
