#pragma once

#include "core/settings/Setting.h"

class QLocale;

// The on-device intelligence settings. Registered: "aiAutoTitles", "aiSmartFileNames",
// "autoRedactNewCaptures" and "translateTarget" (the system language's code). The kinds to
// redact and the model server are not registered: absent has a meaning of its own (every
// kind; no server).
namespace IntelligencePrefs {

inline const Setting<bool> autoTitles{"aiAutoTitles", true};
inline const Setting<bool> smartFileNames{"aiSmartFileNames", false};
inline const Setting<bool> autoRedactNewCaptures{"autoRedactNewCaptures", false};
// A language code; "en" when nothing, not even the system's language, is registered.
inline const Setting<QString> translateTarget{"translateTarget", QStringLiteral("en")};
inline const Setting<QStringList> redactKinds{"redactKinds"};
// The local model server's address, as typed.
inline const Setting<QString> modelServer{"aiModelServer"};

void registerDefaults(Defaults& defaults);
// The two- or three-letter code of a locale's language; "en" when it names none.
QString localeLanguageCode(const QLocale& locale);

} // namespace IntelligencePrefs
