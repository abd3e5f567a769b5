#pragma once

#include "util/OrderedJson.h"

#include <QJsonValue>
#include <QUuid>
#include <optional>

// A zoom of a span of the recording (seconds of the source): `scale` times, following the
// pointer or staying on the focus point (fractions of the recorded picture, origin
// top-left). A `loupe` segment is a magnifier that the renderer keeps apart from ordinary
// zooms. Stored as {"id","start","end","scale","follow","focusX","focusY"} plus "loupe"
// when present.
struct ZoomSegment {
    QUuid id = QUuid::createUuid();
    double start = 0;
    double end = 0;
    double scale = 1.8;
    bool follow = true;
    double focusX = 0.5;
    double focusY = 0.5;
    std::optional<bool> loupe;

    friend bool operator==(const ZoomSegment&, const ZoomSegment&) = default;

    bool isLoupe() const { return loupe.value_or(false); }
    bool isFinite() const;
    OrderedJson toJson() const;
    // Strict on the first seven keys; "loupe" may be absent or null. Throws DecodingError.
    static ZoomSegment fromJson(const QJsonValue& value);
};
