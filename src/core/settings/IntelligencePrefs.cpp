/*
 * Registers the defaults of the intelligence settings, working out the translation target from the
 * system's language instead of using its declared fallback.
 */
#include "core/settings/IntelligencePrefs.h"

#include <QLocale>

namespace IntelligencePrefs {

QString localeLanguageCode(const QLocale& locale) {
    const QLocale::Language language = locale.language();
    // Neither value names a real language, so English stands in; a German locale goes on to give
    // "de".
    if (language == QLocale::AnyLanguage || language == QLocale::C)
        return QStringLiteral("en");
    const QString code = QLocale::languageToCode(language);
    return code.isEmpty() ? QStringLiteral("en") : code;
}

void registerDefaults(Defaults& defaults) {
    SettingRegistry::registerAll(
        {
            autoTitles.registration(),
            smartFileNames.registration(),
            autoRedactNewCaptures.registration(),
            {translateTarget.key(), localeLanguageCode(QLocale::system())},
        },
        defaults);
}

} // namespace IntelligencePrefs
