/*
 * Turns a timed word into a JSON object and back, using the same three keys in both directions,
 * and checks its two times for NaN and infinity.
 */
#include "studio/model/CaptionWord.h"

#include "studio/model/StudioJson.h"

#include <cmath>

namespace Captions {

bool Word::isFinite() const {
    return std::isfinite(start) && std::isfinite(end);
}

OrderedJson Word::toJson() const {
    // These keys must match the ones fromJson requires, or saved words no longer load.
    return OrderedJson()
        .add(QStringLiteral("text"), text)
        .add(QStringLiteral("start"), start)
        .add(QStringLiteral("end"), end);
}

Word Word::fromJson(const QJsonValue& value) {
    using namespace JsonFields;
    const QJsonObject o = object(value);
    Word word;
    word.text = string(required(o, QStringLiteral("text")));
    word.start = StudioJson::finite(required(o, QStringLiteral("start")));
    word.end = StudioJson::finite(required(o, QStringLiteral("end")));
    return word;
}

} // namespace Captions
