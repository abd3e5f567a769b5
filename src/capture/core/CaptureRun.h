#pragma once

#include "core/FailureMessage.h"
#include "core/Replies.h"

#include <QFuture>
#include <QString>
#include <exception>
#include <functional>
#include <optional>

// One accepted capture request, from the entry point until its flow has returned. It carries
// the command-line token of the URL that started it (null for hot keys and menus) and
// remembers whether a capture reached delivery or the request was answered otherwise, so
// that the end of the run can tell a caller that nothing came of it.
class CaptureRun {
public:
    CaptureRun(RequestToken token, std::function<void(const CaptureRun&)> onEnd)
        : token_(token)
        , onEnd_(std::move(onEnd)) {}

    RequestToken token() const { return token_; }

    // A capture was handed to delivery, which answers the request with it.
    void markDelivered() { answered_ = true; }
    // The request was answered some other way (recognised text, a failure).
    void markAnswered() { answered_ = true; }
    bool answered() const { return answered_; }

    // The flow has returned; only the first call counts.
    void end() {
        if (ended_)
            return;
        ended_ = true;
        if (onEnd_)
            onEnd_(*this);
    }
    bool ended() const { return ended_; }

private:
    RequestToken token_;
    std::function<void(const CaptureRun&)> onEnd_;
    bool answered_ = false;
    bool ended_ = false;
};

// The result of a finished future, or its failure's message in `error` (and the exception
// itself in `exception` when asked for).
template <typename T>
std::optional<T> resultOrError(QFuture<T>& future, QString& error,
                               std::exception_ptr* exception = nullptr) {
    try {
        if (future.isCanceled() && future.resultCount() == 0) {
            future.waitForFinished(); // rethrows a stored exception
            error = QStringLiteral("The operation was cancelled.");
            return std::nullopt;
        }
        return future.result();
    } catch (...) {
        error = failureMessage(std::current_exception());
        if (exception)
            *exception = std::current_exception();
        return std::nullopt;
    }
}
