#pragma once

#include "util/OrderedJson.h"

#include <QJsonValue>
#include <QString>
#include <QUuid>
#include <array>
#include <optional>

// A cut of a span of the recording, or a span played faster. Times are seconds of the
// source recording. Stored in the project as {"id","kind","start","end","rate"}.
struct ClipEdit {
    enum class Kind { cut, speed };

    QUuid id = QUuid::createUuid();
    Kind kind = Kind::cut;
    double start = 0;
    double end = 0;
    // A speed edit's span lasts (end − start) / rate seconds in the output; a cut keeps the
    // rate it was made with but does not use it.
    double rate = 1;

    // The speed factors offered for a speed edit, in menu order: 1.5, 2, 3, 4, 8.
    static const std::array<double, 5>& rates();

    // Memberwise; a NaN is never equal.
    friend bool operator==(const ClipEdit&, const ClipEdit&) = default;

    bool isFinite() const;
    OrderedJson toJson() const;
    // Strict: every key required, with a value of its type. Throws DecodingError.
    static ClipEdit fromJson(const QJsonValue& value);
};

namespace ClipEditKinds {
const std::array<ClipEdit::Kind, 2>& allCases();
}

// Raw values: "cut", "speed".
QString toString(ClipEdit::Kind kind);
std::optional<ClipEdit::Kind> clipEditKindFromString(const QString& raw);
