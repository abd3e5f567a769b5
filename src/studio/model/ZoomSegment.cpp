/*
 * Checks a zoom segment's numbers and converts it to and from JSON. Both directions spell out the
 * same keys, so a change to one needs the same change in the other.
 */
#include "studio/model/ZoomSegment.h"

#include "studio/model/StudioJson.h"

#include <cmath>

// Looks for NaN and infinity only; an end before the start passes.
bool ZoomSegment::isFinite() const {
    for (double v : {start, end, scale, focusX, focusY})
        if (!std::isfinite(v))
            return false;
    return true;
}

OrderedJson ZoomSegment::toJson() const {
    OrderedJson json;
    json.add(QStringLiteral("id"), StudioJson::uuidText(id))
        .add(QStringLiteral("start"), start)
        .add(QStringLiteral("end"), end)
        .add(QStringLiteral("scale"), scale)
        .add(QStringLiteral("follow"), follow)
        .add(QStringLiteral("focusX"), focusX)
        .add(QStringLiteral("focusY"), focusY);
    // Leaving the key out keeps an empty value distinct from false after a round trip, which
    // matters because the defaulted comparison tells them apart.
    if (loupe)
        json.add(QStringLiteral("loupe"), *loupe);
    return json;
}

// A throw discards the half-filled segment, and readList() then notes the element and goes on.
ZoomSegment ZoomSegment::fromJson(const QJsonValue& value) {
    using namespace JsonFields;
    const QJsonObject o = object(value);
    ZoomSegment segment;
    // Replaces the random id that the new segment was created with, so a segment keeps its
    // identity across saves.
    segment.id = StudioJson::uuid(required(o, QStringLiteral("id")));
    segment.start = StudioJson::finite(required(o, QStringLiteral("start")));
    segment.end = StudioJson::finite(required(o, QStringLiteral("end")));
    segment.scale = StudioJson::finite(required(o, QStringLiteral("scale")));
    segment.follow = boolean(required(o, QStringLiteral("follow")));
    segment.focusX = StudioJson::finite(required(o, QStringLiteral("focusX")));
    segment.focusY = StudioJson::finite(required(o, QStringLiteral("focusY")));
    if (const auto loupe = optional(o, QStringLiteral("loupe")))
        segment.loupe = boolean(*loupe);
    return segment;
}
