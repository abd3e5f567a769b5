/*
 * Translates between plain Qt values and the JSON of chat-completion servers, with no network and
 * no state of its own. requestBody builds what is posted, while replyText and firstModel read
 * answers by walking nested fields. Qt's JSON accessors give empty values for a missing or
 * mistyped field, so malformed input needs no check at each level: it ends as a UserError in
 * replyText and as no model in firstModel.
 */
#include "platform/ai/ChatCompletion.h"

#include "core/UserError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ChatCompletion {

namespace {

// A `list` that isn't an array counts as empty, and an entry that isn't a string compares as "",
// so neither matches.
bool names(const QJsonValue& list, std::initializer_list<const char*> wanted) {
    for (const QJsonValue& v : list.toArray())
        for (const char* w : wanted)
            if (v.toString().compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

} // namespace

QByteArray requestBody(const QString& model, const QString& instructions, const QString& prompt,
                       const QByteArray& png) {
    // A QJsonValue because "content" is a string for a text-only message and an array of parts
    // when a picture goes along.
    QJsonValue user = prompt;
    if (!png.isEmpty()) {
        const QString dataURL =
            QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
        user = QJsonArray{
            QJsonObject{{"type", "image_url"}, {"image_url", QJsonObject{{"url", dataURL}}}},
            QJsonObject{{"type", "text"}, {"text", prompt}},
        };
    }
    const QJsonObject body{
        {"model", model},
        {"stream", false},
        {"messages", QJsonArray{QJsonObject{{"role", "system"}, {"content", instructions}},
                                QJsonObject{{"role", "user"}, {"content", user}}}},
    };
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

QString replyText(const QByteArray& body) {
    const QJsonObject reply = QJsonDocument::fromJson(body).object();
    const QJsonValue error = reply.value("error");
    if (!error.isUndefined() && !error.isNull()) {
        // A bare string is accepted as well as an object with a "message"; other shapes give ""
        // and so the general message.
        const QString message =
            error.isObject() ? error.toObject().value("message").toString() : error.toString();
        throw UserError(message.isEmpty()
                            ? QStringLiteral("The model server reported an error.")
                            : QStringLiteral("The model server reported: ") + message);
    }
    const QJsonValue content =
        reply.value("choices").toArray().at(0).toObject().value("message").toObject().value(
            "content");
    // An empty string still counts as text and is returned; a missing or null content throws.
    if (!content.isString())
        throw UserError(QStringLiteral("The model server's reply held no text."));
    return content.toString();
}

std::optional<ServedModel> firstModel(const QByteArray& body) {
    const QJsonObject list = QJsonDocument::fromJson(body).object();
    const QJsonObject model = list.value("data").toArray().at(0).toObject();
    const QString id = model.value("id").toString();
    if (id.isEmpty())
        return std::nullopt;
    const bool images = names(model.value("capabilities"), {"vision", "multimodal"}) ||
                        names(model.value("input_modalities"), {"image"}) ||
                        names(model.value("modalities"), {"image"});
    return ServedModel{id, images};
}

} // namespace ChatCompletion
