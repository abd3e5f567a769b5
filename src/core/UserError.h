#pragma once

#include <QString>
#include <exception>

// Base of the errors that carry a user-facing message (CaptureError, RecorderError,
// AIError, …). Callers show message() in the HUD or an alert.
class UserError : public std::exception {
public:
    explicit UserError(QString message)
        : message_(std::move(message))
        , utf8_(message_.toUtf8()) {}
    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};
