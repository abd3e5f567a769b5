#include "settings/SettingsWindowController.h"

#include "core/TestLog.h"

namespace SettingsWindowController {

void show(std::optional<SettingsPage> page) {
    TestLog::record("settings-shown", {{"page", page ? toString(*page) : QString()}});
}

} // namespace SettingsWindowController
