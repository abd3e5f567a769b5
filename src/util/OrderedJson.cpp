/*
 * Builds a compact JSON object by serializing each value as it is added and joining the stored
 * texts in toJson, so changing a nested object after adding it has no effect. A key added twice is
 * written twice.
 */
#include "util/OrderedJson.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// One value as QJsonDocument writes it: wrapped in an array, then unwrapped.
QByteArray written(const QJsonValue& value) {
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Drops the array's brackets: [true] becomes true.
    return text.mid(1, text.size() - 2);
}

} // namespace

OrderedJson& OrderedJson::add(const QString& key, const QJsonValue& value) {
    members_.append({key, written(value)});
    return *this;
}

OrderedJson& OrderedJson::add(const QString& key, const OrderedJson& value) {
    members_.append({key, value.toJson()});
    return *this;
}

OrderedJson& OrderedJson::add(const QString& key, const QList<OrderedJson>& values) {
    QByteArray array = "[";
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            array += ',';
        array += values[i].toJson();
    }
    array += ']';
    members_.append({key, array});
    return *this;
}

QByteArray OrderedJson::toJson() const {
    QByteArray out = "{";
    for (qsizetype i = 0; i < members_.size(); ++i) {
        if (i > 0)
            out += ',';
        // Keys go through the same writer as values, which quotes them and escapes special
        // characters.
        out += written(members_[i].first);
        out += ':';
        out += members_[i].second;
    }
    out += '}';
    return out;
}
