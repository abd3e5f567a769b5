#pragma once

#include "core/UserError.h"

// Errors of the annotation editor's image and project files, domain "Vistrel".
class AnnotateError : public UserError {
public:
    AnnotateError(int code, QString message)
        : UserError(std::move(message))
        , code_(code) {}

    static QString domain() { return QStringLiteral("Vistrel"); }
    int code() const noexcept { return code_; }

    // Code 1: an image that cannot be encoded for saving.
    static AnnotateError imageNotEncodable() {
        return {1, QStringLiteral("Could not encode image")};
    }
    // Code 2: building a project file when an image cannot be encoded as PNG.
    static AnnotateError projectImageNotEncodable() {
        return {2, QStringLiteral("Could not encode the image")};
    }
    // Code 3: reading a project file whose image is damaged or unusable.
    static AnnotateError projectImageDamaged() {
        return {3, QStringLiteral("The project's image is damaged")};
    }

private:
    int code_;
};
