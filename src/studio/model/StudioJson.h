#pragma once

#include "util/DecodingError.h"
#include "util/JsonFields.h"

#include <QJsonValue>
#include <QString>
#include <QUuid>
#include <array>
#include <optional>

// Pieces of the Studio project's JSON form shared by its records: identifiers as upper-case
// 36-character UUID text, numbers that must be finite, and enumerations by raw string.
namespace StudioJson {

QString uuidText(const QUuid& id);
// Strict: the 36-character form without braces, any letter case. Throws DecodingError.
QUuid uuid(const QJsonValue& value);
// A JSON number that is finite; throws DecodingError otherwise. Qt's parser refuses numbers
// beyond a double's range, but values built in code can still hold an infinity.
double finite(const QJsonValue& value);

// The case whose raw string is `raw`, exactly (case-sensitive); none when no case has it.
template <typename Enum, std::size_t N>
std::optional<Enum> caseNamed(const std::array<Enum, N>& all, const QString& raw) {
    for (Enum e : all)
        if (toString(e) == raw)
            return e;
    return std::nullopt;
}

// An enumeration stored as its raw string; throws DecodingError for text that names no case.
template <typename Enum, std::size_t N>
Enum enumeration(const QJsonValue& value, const std::array<Enum, N>& all, const char* typeName) {
    const QString raw = JsonFields::string(value);
    if (const auto found = caseNamed(all, raw))
        return *found;
    throw DecodingError(QStringLiteral("Cannot initialize %1 from invalid String value %2")
                            .arg(QLatin1String(typeName), raw));
}

} // namespace StudioJson
