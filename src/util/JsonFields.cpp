/*
 * Reads JSON values strictly, throwing DecodingError where Qt's own conversions would quietly
 * return a default. A reader starts with parseObject(), picks entries with required() or
 * optional(), and passes each to the function for its type. base64() and point() are built on
 * those simpler functions, so a wrong type inside them gives the same kind of message.
 */
#include "util/JsonFields.h"

#include "util/DecodingError.h"

#include <QJsonDocument>
#include <cmath>

namespace JsonFields {
namespace {

QString typeName(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("bool");
    case QJsonValue::Double:
        return QStringLiteral("number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("a dictionary");
    // Covers the undefined value, which Qt gives for an absent entry.
    default:
        return QStringLiteral("nothing");
    }
}

// Never returns, so the code after each type test can rely on the type.
[[noreturn]] void mismatch(const char* expected, const QJsonValue& found) {
    throw DecodingError(QStringLiteral("Expected to decode %1 but found %2 instead.")
                            .arg(QLatin1String(expected), typeName(found)));
}

} // namespace

QJsonObject parseObject(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw DecodingError(QStringLiteral("The given data was not valid JSON."));
    if (!doc.isObject())
        throw DecodingError(QStringLiteral("Expected to decode Dictionary but found %1 instead.")
                                .arg(doc.isArray() ? "an array" : "nothing"));
    return doc.object();
}

// A missing key and an explicit null both throw, with different messages, so the caller gets a
// value that is present but whose type is still unchecked.
QJsonValue required(const QJsonObject& object, const QString& key) {
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        throw DecodingError(QStringLiteral("No value associated with key \"%1\".").arg(key));
    if (it->isNull())
        throw DecodingError(
            QStringLiteral("Expected a value for key \"%1\" but found null instead.").arg(key));
    return *it;
}

// Null counts as absent. A value of the wrong type is still returned, and is refused only by the
// typed function it is passed to.
std::optional<QJsonValue> optional(const QJsonObject& object, const QString& key) {
    const auto it = object.constFind(key);
    if (it == object.constEnd() || it->isNull())
        return std::nullopt;
    return *it;
}

double number(const QJsonValue& value) {
    if (!value.isDouble())
        mismatch("Double", value);
    return value.toDouble();
}

qint64 integer(const QJsonValue& value) {
    if (!value.isDouble())
        mismatch("Int", value);
    // toInteger() falls back to its argument unless the number is a whole qint64, so two
    // different fallbacks that disagree mean "not an integer" (2.5, 1e300, 2^63 …).
    const qint64 result = value.toInteger(0);
    // A 7 gives 7 twice and passes, as do a real 0 and a real 1; 2.5 gives 0 and then 1, and
    // throws.
    if (value.toInteger(1) != result)
        throw DecodingError(
            QStringLiteral("Parsed JSON number <%1> does not fit in Int.").arg(value.toDouble()));
    return result;
}

bool boolean(const QJsonValue& value) {
    if (!value.isBool())
        mismatch("Bool", value);
    return value.toBool();
}

QString string(const QJsonValue& value) {
    if (!value.isString())
        mismatch("String", value);
    return value.toString();
}

QJsonObject object(const QJsonValue& value) {
    if (!value.isObject())
        mismatch("Dictionary", value);
    return value.toObject();
}

QJsonArray array(const QJsonValue& value) {
    if (!value.isArray())
        mismatch("Array", value);
    return value.toArray();
}

QByteArray base64(const QJsonValue& value) {
    // Throws for anything but a string before decoding starts.
    const QString text = string(value);
    // Without the abort flag the decoder would skip illegal characters and return bytes from
    // damaged text.
    const auto decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // Latin-1 conversion turns non-Latin-1 letters into '?', which the decoder refuses.
    if (!decoded)
        throw DecodingError(QStringLiteral("Encountered Data is not valid Base64."));
    return *decoded;
}

QPointF point(const QJsonValue& value) {
    const QJsonArray xy = array(value);
    // The count is tested first, so [1, 2, 3] is refused rather than read as (1, 2). Each
    // coordinate must then be a number: [3, 4.5] gives x = 3 and y = 4.5.
    if (xy.size() != 2)
        throw DecodingError(QStringLiteral("A point needs exactly two numbers."));
    return {number(xy[0]), number(xy[1])};
}

// The counterpart of point(), with x first. JSON text has no infinity or NaN: Qt writes such a
// coordinate as null, which point() refuses when it is read back.
QJsonArray fromPoint(QPointF point) {
    return QJsonArray{point.x(), point.y()};
}

} // namespace JsonFields
