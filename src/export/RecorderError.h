#pragma once

#include "core/UserError.h"

// The error of recording and video work, carrying its user-facing message.
class RecorderError : public UserError {
public:
    enum class Kind { unsupported, alreadyRunning, notRunning };

    // A failure described by `message`, shown unchanged.
    static RecorderError unsupported(const QString& message) {
        return RecorderError(Kind::unsupported, message);
    }
    static RecorderError alreadyRunning() {
        return RecorderError(Kind::alreadyRunning,
                             QStringLiteral("A recording is already running."));
    }
    static RecorderError notRunning() {
        return RecorderError(Kind::notRunning, QStringLiteral("No recording is running."));
    }

    Kind kind() const noexcept { return kind_; }

private:
    RecorderError(Kind kind, const QString& message)
        : UserError(message)
        , kind_(kind) {}
    Kind kind_;
};
