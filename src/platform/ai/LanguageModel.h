#pragma once

#include <QFuture>
#include <QImage>
#include <QString>
#include <QUrl>
#include <memory>

// What is known about the configured model server.
struct ModelStatus {
    enum class State {
        notSetUp,    // no server address in the settings
        refused,     // the address is not a loopback http address (or resolves elsewhere)
        checking,    // not checked yet
        unreachable, // no answer, or no model served
        ready,
    };
    State state = State::notSetUp;
    bool seesImages = false; // the server reports image input for its model
    QString model;           // the served model's id
    QUrl endpoint;           // the server's base, its host a checked loopback address

    bool isReady() const { return state == State::ready; }
};

// One request: system instructions, the user's text and optionally a picture (sent only
// to a model that sees images).
struct ModelRequest {
    QString instructions;
    QString prompt;
    QImage image;
};

// A language model on this computer: a local server speaking the OpenAI-compatible
// chat-completions protocol, reached only on the loopback interface, so that no picture or
// text ever leaves the machine. The network work runs on a thread of its own, each request
// within a time limit.
class LanguageModel {
public:
    virtual ~LanguageModel() = default;

    // The state last found for `server` (an address from the settings, "" for none); cheap.
    // A new check starts in the background when `server` changed or the finding is old.
    virtual ModelStatus status(const QString& server) = 0;
    // The state for `server`: at once when the finding is fresh, else after a new check.
    virtual QFuture<ModelStatus> currentStatus(const QString& server) = 0;
    // Sends one request to a ready server and gives the reply's text, trimmed. Fails with a
    // UserError (no answer in time, an error of the server, a reply without text).
    virtual QFuture<QString> respond(const ModelStatus& status, const ModelRequest& request) = 0;

    // The model server client of this system. The shell makes one and hands it to what asks
    // the model, so that every part sees the same last finding.
    static std::unique_ptr<LanguageModel> create();
};
