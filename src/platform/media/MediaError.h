#pragma once

#include "core/UserError.h"

// A failure of the media backend (open, decode, encode, write), with a readable message.
// Feature code turns it into its own error type where the design names one.
class MediaError : public UserError {
public:
    using UserError::UserError;
};
