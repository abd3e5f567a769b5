#pragma once

#include "util/OrderedJson.h"

#include <QJsonValue>
#include <QString>
#include <QUuid>

// One caption line shown from `start` to `end` (seconds of the source). The user may edit
// the text; line breaks in it are kept. Stored as {"id","start","end","text"}.
struct CaptionCue {
    QUuid id = QUuid::createUuid();
    double start = 0;
    double end = 0;
    QString text;

    // Memberwise: two cues with the same times and text but different ids differ.
    friend bool operator==(const CaptionCue&, const CaptionCue&) = default;

    bool isFinite() const;
    OrderedJson toJson() const;
    // Strict: every key required, with a value of its type. Throws DecodingError.
    static CaptionCue fromJson(const QJsonValue& value);
};
