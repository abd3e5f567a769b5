#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The JSON of the OpenAI-compatible protocol that local model servers speak.
namespace ChatCompletion {

// The body of POST /v1/chat/completions: the instructions as the system message, then the
// user's message: the prompt alone, or a PNG picture (as a data URL) followed by the prompt.
QByteArray requestBody(const QString& model, const QString& instructions, const QString& prompt,
                       const QByteArray& png = {});

// The text of the first choice of a reply. Throws a UserError for a reply that carries an
// error or no text.
QString replyText(const QByteArray& body);

// The first model a GET /v1/models answer lists, and whether it takes pictures: its
// "capabilities" name "vision" or "multimodal", or its "input_modalities" (or "modalities")
// name "image". None when the answer lists no model.
struct ServedModel {
    QString id;
    bool seesImages = false;
};
std::optional<ServedModel> firstModel(const QByteArray& body);

} // namespace ChatCompletion
