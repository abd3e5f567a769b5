#pragma once

#include "core/RequestToken.h"
#include "core/ScreenImage.h"

#include <QFuture>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <optional>

// Where work answers the request that started it: capture and the URL commands answer
// through this interface, and the shell's command-line bridge implements it. Every answer
// presents the request's token; an answer whose token is not the pending request's does
// nothing. The returned futures finish when the answer is written.
class Replies {
public:
    virtual ~Replies() = default;

    // True while `token`'s request is still waiting for its answer.
    virtual bool isPending(RequestToken token) const = 0;
    // Answers with an image (written to the request's output or saved).
    virtual QFuture<void> complete(const ScreenImage& image, RequestToken token) = 0;
    // Answers with a file path, plus a note when given.
    virtual QFuture<void> complete(const QString& path, const std::optional<QString>& note,
                                   RequestToken token) = 0;
    // Answers that the work failed with `message`.
    virtual QFuture<void> fail(const QString& message, RequestToken token) = 0;
    // Answers that the user cancelled.
    virtual QFuture<void> cancel(RequestToken token) = 0;
    // Answers with `answer` as it is.
    virtual QFuture<void> finish(const QJsonObject& answer, RequestToken token) = 0;

    // The context of continuations that answer through these replies: a continuation queued
    // for it does not run once the replies are gone (a test's fixture, or the application's
    // services at exit), so none reaches destroyed replies.
    QObject* lifetime() { return &lifetime_; }

protected:
    static RequestToken makeToken(quint64 serial) { return RequestToken(serial); }
    static quint64 serialOf(RequestToken token) { return token.serial_; }

private:
    QObject lifetime_;
};
