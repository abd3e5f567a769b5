#pragma once

#include "core/Replies.h"

#include <QJsonObject>
#include <QStringList>

// Replies that remember every answer as one line ("ok <text>", "cancelled", "error <msg>")
// and hand out tokens of their own, so a test can tell its request from none.
class RecordingReplies final : public Replies {
public:
    RequestToken token() { return makeToken(7); }

    bool isPending(RequestToken token) const override { return !token.isNull(); }
    QFuture<void> complete(const ScreenImage&, RequestToken token) override {
        return note(token, "image");
    }
    QFuture<void> complete(const QString& path, const std::optional<QString>&,
                           RequestToken token) override {
        return note(token, "path " + path);
    }
    QFuture<void> fail(const QString& message, RequestToken token) override {
        return note(token, "error " + message);
    }
    QFuture<void> cancel(RequestToken token) override { return note(token, "cancelled"); }
    QFuture<void> finish(const QJsonObject& answer, RequestToken token) override {
        return note(token,
                    answer.value("status").toString() + " " + answer.value("text").toString());
    }

    // Answers given to a token; those given to no request are dropped, as the bridge does.
    QStringList answers;

private:
    QFuture<void> note(RequestToken token, const QString& line) {
        if (!token.isNull())
            answers << line;
        return QtFuture::makeReadyFuture();
    }
};
