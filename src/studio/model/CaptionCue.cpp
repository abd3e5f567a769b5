/*
 * Converts a caption cue to and from its JSON object, and tells whether both its times are finite.
 */
#include "studio/model/CaptionCue.h"

#include "studio/model/StudioJson.h"

#include <cmath>

bool CaptionCue::isFinite() const {
    return std::isfinite(start) && std::isfinite(end);
}

OrderedJson CaptionCue::toJson() const {
    return OrderedJson()
        .add(QStringLiteral("id"), StudioJson::uuidText(id))
        .add(QStringLiteral("start"), start)
        .add(QStringLiteral("end"), end)
        .add(QStringLiteral("text"), text);
}

CaptionCue CaptionCue::fromJson(const QJsonValue& value) {
    using namespace JsonFields;
    const QJsonObject o = object(value);
    CaptionCue cue;
    // A missing key or bad value throws before the return, so callers never receive a half-read
    // cue. The new id that the default constructor made is replaced here.
    cue.id = StudioJson::uuid(required(o, QStringLiteral("id")));
    cue.start = StudioJson::finite(required(o, QStringLiteral("start")));
    cue.end = StudioJson::finite(required(o, QStringLiteral("end")));
    cue.text = string(required(o, QStringLiteral("text")));
    return cue;
}
