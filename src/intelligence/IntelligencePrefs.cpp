#include "intelligence/IntelligencePrefs.h"

#include "app/Defaults.h"

#include <QLocale>

namespace IntelligencePrefs {

void registerDefaults() {
    // The language code of the system's language ("de" of "de_DE"), else English.
    QString language = QLocale::system().name().section('_', 0, 0);
    if (language.isEmpty() || language == "C")
        language = "en";
    Defaults::shared().registerDefaults({
        {"aiAutoTitles", true},
        {"aiSmartFileNames", false},
        {"autoRedactNewCaptures", false},
        {"translateTarget", language},
    });
}

} // namespace IntelligencePrefs
