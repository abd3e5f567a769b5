/*
 * Writes a cut or speed edit as a JSON object, reads it back, and lists the speed factors and
 * kinds to choose from. Text is matched to a kind against allCases(), so a kind missing from that
 * list could be written but not read back.
 */
#include "studio/model/ClipEdit.h"

#include "studio/model/StudioJson.h"

#include <cmath>

const std::array<double, 5>& ClipEdit::rates() {
    static const std::array<double, 5> all = {1.5, 2, 3, 4, 8};
    return all;
}

// Looks at the numbers alone: an end before the start, or a rate of 0, still passes.
bool ClipEdit::isFinite() const {
    return std::isfinite(start) && std::isfinite(end) && std::isfinite(rate);
}

OrderedJson ClipEdit::toJson() const {
    return OrderedJson()
        .add(QStringLiteral("id"), StudioJson::uuidText(id))
        .add(QStringLiteral("kind"), toString(kind))
        .add(QStringLiteral("start"), start)
        .add(QStringLiteral("end"), end)
        .add(QStringLiteral("rate"), rate);
}

ClipEdit ClipEdit::fromJson(const QJsonValue& value) {
    using namespace JsonFields;
    const QJsonObject o = object(value);
    ClipEdit edit;
    edit.id = StudioJson::uuid(required(o, QStringLiteral("id")));
    edit.kind = StudioJson::enumeration(required(o, QStringLiteral("kind")),
                                        ClipEditKinds::allCases(), "Kind");
    edit.start = StudioJson::finite(required(o, QStringLiteral("start")));
    edit.end = StudioJson::finite(required(o, QStringLiteral("end")));
    edit.rate = StudioJson::finite(required(o, QStringLiteral("rate")));
    return edit;
}

namespace ClipEditKinds {

const std::array<ClipEdit::Kind, 2>& allCases() {
    static const std::array<ClipEdit::Kind, 2> all = {ClipEdit::Kind::cut, ClipEdit::Kind::speed};
    return all;
}

} // namespace ClipEditKinds

QString toString(ClipEdit::Kind kind) {
    // Every kind but cut is written as "speed", so a further kind needs its own branch here.
    return kind == ClipEdit::Kind::cut ? QStringLiteral("cut") : QStringLiteral("speed");
}

std::optional<ClipEdit::Kind> clipEditKindFromString(const QString& raw) {
    return StudioJson::caseNamed(ClipEditKinds::allCases(), raw);
}
