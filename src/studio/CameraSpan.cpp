/*
 * Turns a camera span into JSON and back. Both directions use the same four keys, so a key changed
 * in one must change in the other.
 */
#include "studio/CameraSpan.h"

#include "studio/StudioJson.h"

#include <cmath>

// JSON has no number for NaN or infinity, so a span that fails this cannot make the round trip.
bool CameraSpan::isFinite() const {
    return std::isfinite(start) && std::isfinite(end);
}

OrderedJson CameraSpan::toJson() const {
    return OrderedJson()
        .add(QStringLiteral("id"), StudioJson::uuidText(id))
        .add(QStringLiteral("start"), start)
        .add(QStringLiteral("end"), end)
        .add(QStringLiteral("layout"), toString(layout));
}

// All four fields are required, and the layout is looked up among CameraOptions::layouts().
CameraSpan CameraSpan::fromJson(const QJsonValue& value) {
    using namespace JsonFields;
    const QJsonObject o = object(value);
    CameraSpan span;
    span.id = StudioJson::uuid(required(o, QStringLiteral("id")));
    span.start = StudioJson::finite(required(o, QStringLiteral("start")));
    span.end = StudioJson::finite(required(o, QStringLiteral("end")));
    span.layout = StudioJson::enumeration(required(o, QStringLiteral("layout")),
                                          CameraOptions::layouts(), "CameraLayout");
    return span;
}
