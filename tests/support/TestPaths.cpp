#include "support/TestPaths.h"

namespace TestPaths {

QString binary() {
    // A bench may measure another build of the application (an earlier one, to compare).
    const QString other = qEnvironmentVariable("VISTREL_BINARY_UNDER_TEST");
    return other.isEmpty() ? QStringLiteral(VISTREL_BINARY) : other;
}

QString sourceDir() {
    return QStringLiteral(VISTREL_TEST_SOURCE_DIR);
}

QString driverDir() {
    return QStringLiteral(VISTREL_DRIVER_DIR);
}

} // namespace TestPaths
