#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QPointF>
#include <QString>
#include <optional>

// Strict readers of JSON fields. Every failure throws DecodingError: a missing key, a null
// where a value is required, a value of the wrong type, a number that is not a whole
// 64-bit integer where one is required, or text that is not base64.
namespace JsonFields {

QJsonObject parseObject(const QByteArray& bytes);

// The value under `key`; throws when it is missing or null.
QJsonValue required(const QJsonObject& object, const QString& key);
// The value under `key`, or none when it is missing or null.
std::optional<QJsonValue> optional(const QJsonObject& object, const QString& key);

double number(const QJsonValue& value);
qint64 integer(const QJsonValue& value);
bool boolean(const QJsonValue& value);
QString string(const QJsonValue& value);
QJsonObject object(const QJsonValue& value);
QJsonArray array(const QJsonValue& value);
QByteArray base64(const QJsonValue& value);
// A point is an array of two numbers, x then y.
QPointF point(const QJsonValue& value);

QJsonArray fromPoint(QPointF point);

} // namespace JsonFields
