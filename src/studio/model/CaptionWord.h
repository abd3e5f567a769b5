#pragma once

#include "util/OrderedJson.h"

#include <QJsonValue>
#include <QString>

namespace Captions {

// One timed word of a transcription, as recognised, with any punctuation the recogniser
// attached ("there."). Times are seconds of the source. Stored as {"text","start","end"}.
struct Word {
    QString text;
    double start = 0;
    double end = 0;

    friend bool operator==(const Word&, const Word&) = default;

    bool isFinite() const;
    OrderedJson toJson() const;
    // Strict: every key required, with a value of its type. Throws DecodingError.
    static Word fromJson(const QJsonValue& value);
};

} // namespace Captions
