/*
 * Stores a camera span as JSON and works out its eased weight over time. Reading demands finite
 * times, and isFinite() tests the same for spans built in code. amount() depends only on the
 * span's times, not on its layout.
 */
#include "studio/model/CameraSpan.h"

#include "studio/model/StudioJson.h"

#include <algorithm>
#include <cmath>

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

double CameraSpan::amount(double t, double fade) const {
    // Written as a negation so that a NaN time or bound also gives 0.
    if (!(t >= start && t <= end))
        return 0;
    // Dividing by 2.5 keeps a full-weight middle: a 1 s span with a long fade ramps for 0.4 s and
    // holds 1 from 0.4 to 0.6.
    const double ramp = std::min((end - start) / 2.5, fade);
    // Without a ramp the divisions below would be by zero.
    if (!(ramp > 0))
        return 1;
    const double in = (t - start) / ramp;
    const double out = (end - t) / ramp;
    if (in >= 1 && out >= 1)
        return 1;
    const double p = std::min(in, out);
    if (p <= 0)
        return 0;
    if (p > 1)
        return 1;
    // The halves meet at 0.5; p = 0.25 gives 0.0625 and p = 0.75 gives 0.9375.
    return p < 0.5 ? 4 * p * p * p : 1 - std::pow(2 - 2 * p, 3) / 2;
}
