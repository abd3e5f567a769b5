/*
 * Saves an effect span as a JSON object and restores it, and supplies two texts for each kind: the
 * raw value kept in projects and the title shown to the user. The raw values pair up with the enum
 * by position, while the titles are chosen by a switch.
 */
#include "studio/model/EffectSpan.h"

#include "studio/model/StudioJson.h"

#include <cmath>

// Tests for NaN and infinity only; a strength above 1 or a negative width passes.
bool EffectSpan::isFinite() const {
    for (double v : {start, end, x, y, width, height, strength})
        if (!std::isfinite(v))
            return false;
    return true;
}

OrderedJson EffectSpan::toJson() const {
    return OrderedJson()
        .add(QStringLiteral("id"), StudioJson::uuidText(id))
        .add(QStringLiteral("kind"), toString(kind))
        .add(QStringLiteral("start"), start)
        .add(QStringLiteral("end"), end)
        .add(QStringLiteral("x"), x)
        .add(QStringLiteral("y"), y)
        .add(QStringLiteral("width"), width)
        .add(QStringLiteral("height"), height)
        .add(QStringLiteral("strength"), strength);
}

EffectSpan EffectSpan::fromJson(const QJsonValue& value) {
    using namespace JsonFields;
    const QJsonObject o = object(value);
    const auto number = [&](const char* key) {
        return StudioJson::finite(required(o, QLatin1String(key)));
    };
    EffectSpan span;
    span.id = StudioJson::uuid(required(o, QStringLiteral("id")));
    span.kind = StudioJson::enumeration(required(o, QStringLiteral("kind")),
                                        EffectSpanKinds::allCases(), "Kind");
    span.start = number("start");
    span.end = number("end");
    span.x = number("x");
    span.y = number("y");
    span.width = number("width");
    span.height = number("height");
    span.strength = number("strength");
    return span;
}

namespace EffectSpanKinds {

const std::array<EffectSpan::Kind, 4>& allCases() {
    using K = EffectSpan::Kind;
    static const std::array<K, 4> all = {K::blur, K::pixelate, K::highlight, K::hideCursor};
    return all;
}

} // namespace EffectSpanKinds

QString toString(EffectSpan::Kind kind) {
    // Indexed by the enum's numeric value, so the order must follow the declaration of Kind:
    // hideCursor is 3 and picks the fourth name. A new kind needs its name added at the same
    // position.
    static const char* const names[] = {"blur", "pixelate", "highlight", "hideCursor"};
    return QString::fromLatin1(names[static_cast<int>(kind)]);
}

std::optional<EffectSpan::Kind> effectSpanKindFromString(const QString& raw) {
    return StudioJson::caseNamed(EffectSpanKinds::allCases(), raw);
}

// Kept apart from toString, so a title can be reworded without affecting stored projects.
QString title(EffectSpan::Kind kind) {
    switch (kind) {
    case EffectSpan::Kind::blur:
        return QStringLiteral("Blur");
    case EffectSpan::Kind::pixelate:
        return QStringLiteral("Pixelate");
    case EffectSpan::Kind::highlight:
        return QStringLiteral("Highlight");
    case EffectSpan::Kind::hideCursor:
        return QStringLiteral("Hide Cursor");
    }
    // Reached only by a value outside the enum, which yields a null string.
    return {};
}
