/*
 * Rethrows the held exception so that the catch clauses can sort it by type; the pointer must not
 * be null.
 */
#include "core/FailureMessage.h"

#include "core/UserError.h"

#include <QException>

QString failureMessage(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const UserError& e) {
        return e.message();
    } catch (const QUnhandledException& e) {
        // Must precede std::exception, its base class, or the wrapped error would never be
        // unpacked.
        return e.exception() ? failureMessage(e.exception()) : QStringLiteral("Unknown error");
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}
