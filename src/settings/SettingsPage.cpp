#include "settings/SettingsPage.h"

namespace SettingsPages {
const QList<SettingsPage>& allCases() {
    static const QList<SettingsPage> pages{SettingsPage::general,     SettingsPage::capture,
                                           SettingsPage::recording,   SettingsPage::intelligence,
                                           SettingsPage::quickAccess, SettingsPage::shortcuts,
                                           SettingsPage::library};
    return pages;
}
} // namespace SettingsPages

QString toString(SettingsPage page) {
    switch (page) {
    case SettingsPage::general:
        return QStringLiteral("general");
    case SettingsPage::capture:
        return QStringLiteral("capture");
    case SettingsPage::recording:
        return QStringLiteral("recording");
    case SettingsPage::intelligence:
        return QStringLiteral("intelligence");
    case SettingsPage::quickAccess:
        return QStringLiteral("quickAccess");
    case SettingsPage::shortcuts:
        return QStringLiteral("shortcuts");
    case SettingsPage::library:
        return QStringLiteral("library");
    }
    return {};
}

std::optional<SettingsPage> settingsPageFromString(const QString& raw) {
    for (SettingsPage page : SettingsPages::allCases())
        if (toString(page) == raw)
            return page;
    return std::nullopt;
}
