#pragma once

#include "intelligence/ImageContext.h"

#include <QFuture>
#include <QImage>
#include <QString>
#include <optional>

class Defaults;
class LanguageModel;

// The one way to the on-device language model: its state in words, single requests, file
// titles and questions about a screenshot. The model is a local server on this computer
// named by the setting "aiModelServer" (platform/ai/LanguageModel); without one the model is
// unavailable and every request fails with AIError::unavailable and the status text.
// Each call works on the model client and the defaults it is handed.
namespace AIService {

// The model client and the defaults that name its server, as a feature is handed them,
// with the calls below made through them.
struct Model {
    LanguageModel& client;
    const Defaults& defaults;

    // One line on the model's state, for the settings page, onboarding and messages. Cheap.
    QString statusText() const;
    // Whether requests may run now, as last checked.
    bool isAvailable() const;
    // Whether the model, as last checked, is ready and reads pictures as well as text.
    bool seesImages() const;
    // Whether requests may run: at once when the last check is fresh, else after a new one.
    QFuture<bool> checkAvailability() const;
    // One request on a fresh session, off the GUI thread; the reply trimmed. Fails with
    // AIError::unavailable (the status text) when the model cannot be used, and with the
    // model's own error otherwise. The picture is sent only to a model that sees images.
    // The client must outlive the returned future.
    QFuture<QString> respond(const QString& instructions, const QString& prompt,
                             const QImage& image = {}) const;
    // A cleaned file title for a screenshot; none when the model is unavailable, fails or
    // gives nothing usable. Never fails.
    QFuture<std::optional<QString>> title(const ImageContext& context) const;
    // The answer to a question about a screenshot; errors pass through.
    QFuture<QString> ask(const QString& question, const ImageContext& context) const;
};

// A model reply cleaned into a title; may be empty.
QString sanitizeTitle(const QString& reply);

// The instructions of the requests above, for the self-check and tests.
QString titleInstructions();
QString askInstructions();

} // namespace AIService
