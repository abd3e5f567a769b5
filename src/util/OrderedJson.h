#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <utility>

// A JSON object written with its keys in the order they were added. QJsonObject keeps its
// keys sorted, which is right for files written with sorted keys but not for forms whose
// key order is fixed. Values are written exactly as QJsonDocument writes them (compact).
class OrderedJson {
public:
    OrderedJson& add(const QString& key, const QJsonValue& value);
    OrderedJson& add(const QString& key, const OrderedJson& value);
    // An array of objects, each with its own key order.
    OrderedJson& add(const QString& key, const QList<OrderedJson>& values);
    QByteArray toJson() const;

private:
    QList<std::pair<QString, QByteArray>> members_; // key, value already written
};
