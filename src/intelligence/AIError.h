#pragma once

#include "core/UserError.h"

// The error of on-device intelligence. It has one case: the model (or another on-device
// service) cannot be used, and the message says why in the user's words.
class AIError : public UserError {
public:
    static AIError unavailable(const QString& message) { return AIError(message); }

private:
    explicit AIError(const QString& message)
        : UserError(message) {}
};
