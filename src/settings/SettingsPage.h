#pragma once

#include <QList>
#include <QString>
#include <optional>

// The pages of the settings window; the raw values are the case names.
enum class SettingsPage {
    general,
    capture,
    recording,
    intelligence,
    quickAccess,
    shortcuts,
    library
};

namespace SettingsPages {
const QList<SettingsPage>& allCases();
} // namespace SettingsPages

QString toString(SettingsPage page);
// Exactly one of the raw values (case-sensitive), else none.
std::optional<SettingsPage> settingsPageFromString(const QString& raw);
