#pragma once

#include "util/OrderedJson.h"

#include <QJsonValue>
#include <QString>
#include <QUuid>
#include <array>
#include <optional>

// An area effect for a span of the recording: on while start ≤ t ≤ end (seconds of the
// source). The rectangle is in fractions of the recorded picture, origin top-left; a
// `hideCursor` span fades the drawn pointer instead of touching the picture. Stored as
// {"id","kind","start","end","x","y","width","height","strength"}.
struct EffectSpan {
    enum class Kind { blur, pixelate, highlight, hideCursor };

    QUuid id = QUuid::createUuid();
    Kind kind = Kind::blur;
    double start = 0;
    double end = 0;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double strength = 0; // 0 … 1, read per kind by the renderer

    friend bool operator==(const EffectSpan&, const EffectSpan&) = default;

    bool isFinite() const;
    OrderedJson toJson() const;
    // Strict: every key required, with a value of its type. Throws DecodingError.
    static EffectSpan fromJson(const QJsonValue& value);
};

namespace EffectSpanKinds {
const std::array<EffectSpan::Kind, 4>& allCases();
}

// The kind as the editor names it: "Blur", "Pixelate", "Highlight", "Hide Cursor".
QString title(EffectSpan::Kind kind);

// Raw values: "blur", "pixelate", "highlight", "hideCursor".
QString toString(EffectSpan::Kind kind);
std::optional<EffectSpan::Kind> effectSpanKindFromString(const QString& raw);
