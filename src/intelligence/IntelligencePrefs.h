#pragma once

#include <QString>

class QLocale;

// The registered on-device intelligence defaults: "aiAutoTitles" (true), "aiSmartFileNames"
// (false), "autoRedactNewCaptures" (false) and "translateTarget" (the system language's code).
// "redactKinds" and "aiModelServer" are not registered: absent has a meaning of its own.
namespace IntelligencePrefs {
void registerDefaults();
// The two- or three-letter code of a locale's language; "en" when it names none.
QString localeLanguageCode(const QLocale& locale);
} // namespace IntelligencePrefs
