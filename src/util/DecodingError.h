#pragma once

#include "core/UserError.h"

// A stored JSON document (project file, background style, …) that does not have the shape
// its reader needs: a missing key, a null, a value of the wrong type or an unknown word.
class DecodingError : public UserError {
public:
    using UserError::UserError;
};
