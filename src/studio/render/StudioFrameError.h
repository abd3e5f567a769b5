#pragma once

#include "core/UserError.h"

// A failure of the Studio's frame pipeline, domain "Vistrel.Studio".
class StudioFrameError : public UserError {
public:
    StudioFrameError(int code, QString message)
        : UserError(std::move(message))
        , code_(code) {}

    static QString domain() { return QStringLiteral("Vistrel.Studio"); }
    int code() const noexcept { return code_; }

    // Code 1: an output frame without a screen picture.
    static StudioFrameError frameNotRendered() {
        return {1, QStringLiteral("A frame couldn't be rendered.")};
    }

private:
    int code_;
};
