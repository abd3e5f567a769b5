#include "settings/SettingsWindowController.h"

namespace SettingsWindowController {

void show() {}

} // namespace SettingsWindowController
