/*
 * Registers fallback values for the on-device model settings, deriving the translation target from
 * the system locale's language.
 */
#include "intelligence/IntelligencePrefs.h"

#include "core/Defaults.h"

#include <QLocale>

namespace IntelligencePrefs {

QString localeLanguageCode(const QLocale& locale) {
    const QLocale::Language language = locale.language();
    if (language == QLocale::AnyLanguage || language == QLocale::C)
        return QStringLiteral("en");
    // Only the language counts, the territory is dropped: an Austrian German locale gives "de".
    const QString code = QLocale::languageToCode(language);
    return code.isEmpty() ? QStringLiteral("en") : code;
}

void registerDefaults() {
    Defaults::shared().registerDefaults({
        {"aiAutoTitles", true},
        {"aiSmartFileNames", false},
        {"autoRedactNewCaptures", false},
        {"translateTarget", localeLanguageCode(QLocale::system())},
    });
}

} // namespace IntelligencePrefs
