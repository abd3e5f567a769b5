#include "studio/model/StudioJson.h"

#include <cmath>

namespace StudioJson {

QString uuidText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QUuid uuid(const QJsonValue& value) {
    const QString text = JsonFields::string(value);
    const QUuid id = QUuid::fromString(text);
    // fromString also takes the braced form; the stored form is the bare 36 characters. A
    // null result is a failure unless the text is the all-zero identifier itself.
    static const QString zero = QUuid().toString(QUuid::WithoutBraces);
    if (text.size() != 36 || (id.isNull() && text != zero))
        throw DecodingError(QStringLiteral("Attempted to decode UUID from invalid UUID string."));
    return id;
}

double finite(const QJsonValue& value) {
    const double number = JsonFields::number(value);
    if (!std::isfinite(number))
        throw DecodingError(QStringLiteral("Parsed JSON number is not a finite number."));
    return number;
}

} // namespace StudioJson
