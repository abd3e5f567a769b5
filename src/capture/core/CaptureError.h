#pragma once

#include "core/UserError.h"

// The failures of a still capture that callers tell apart. Also thrown by the screen
// recorder. Failures of the display server itself are plain UserErrors.
class CaptureError : public UserError {
public:
    enum class Code { displayNotFound, windowNotFound, emptySelection };

    explicit CaptureError(Code code)
        : UserError(description(code))
        , code_(code) {}
    Code code() const noexcept { return code_; }
    bool operator==(const CaptureError& other) const noexcept { return code_ == other.code_; }

    static QString description(Code code) {
        switch (code) {
        case Code::displayNotFound:
            return QStringLiteral("That display is no longer available.");
        case Code::windowNotFound:
            return QStringLiteral("That window is no longer available.");
        case Code::emptySelection:
            return QStringLiteral("Nothing was selected.");
        }
        return {};
    }

private:
    Code code_;
};
