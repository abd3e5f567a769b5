/*
 * Keeps the Replies that answers go through in one process-wide pointer, which starts at and falls
 * back to a do-nothing object, so installed() needs no null check.
 */
#include "core/Replies.h"

namespace {

// Answers nothing: no token it could be given is ever pending.
class NoReplies final : public Replies {
public:
    bool isPending(RequestToken) const override { return false; }
    QFuture<void> complete(const ScreenImage&, RequestToken) override { return done(); }
    QFuture<void> complete(const QString&, const std::optional<QString>&, RequestToken) override {
        return done();
    }
    QFuture<void> fail(const QString&, RequestToken) override { return done(); }
    QFuture<void> cancel(RequestToken) override { return done(); }
    QFuture<void> finish(const QJsonObject&, RequestToken) override { return done(); }

private:
    static QFuture<void> done() { return QtFuture::makeReadyFuture(); }
};

Replies* noReplies() {
    static NoReplies none;
    return &none;
}

Replies*& current() {
    static Replies* replies = noReplies();
    return replies;
}

} // namespace

Replies& Replies::installed() {
    return *current();
}

// The pointer is borrowed and never deleted here: whoever installs an implementation must install
// another, or null, before destroying it, or installed() would return a dangling reference.
void Replies::install(Replies* replies) {
    current() = replies ? replies : noReplies();
}
