#pragma once

#include <QString>
#include <exception>

// The user-facing text of a failure: a UserError's message, else what() of a standard
// exception, also inside the QUnhandledException that QtConcurrent::run wraps around every
// exception that is no QException; "Unknown error" when there is nothing to say.
QString failureMessage(const std::exception_ptr& error);
