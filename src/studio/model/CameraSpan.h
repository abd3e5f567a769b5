#pragma once

#include "studio/model/CameraOptions.h"
#include "util/OrderedJson.h"

#include <QJsonValue>
#include <QUuid>

// A span of the recording (seconds of the source) in which the picture changes to another
// camera layout and back. Stored as {"id","start","end","layout"}, in that order.
struct CameraSpan {
    QUuid id = QUuid::createUuid();
    double start = 0;
    double end = 0;
    CameraLayout layout = CameraLayout::overlay;

    friend bool operator==(const CameraSpan&, const CameraSpan&) = default;

    bool isFinite() const;
    // The span's weight at time `t`: 0 outside [start, end], rising with a cubic ease over
    // the first min(length / 2.5, fade) seconds, 1 in the middle, falling over the last.
    double amount(double t, double fade) const;
    OrderedJson toJson() const;
    // Strict: every key required, with a value of its type. Throws DecodingError.
    static CameraSpan fromJson(const QJsonValue& value);
};
