#include "support/TestPaths.h"

namespace TestPaths {

QString binary() {
    return QStringLiteral(VISTREL_BINARY);
}

QString sourceDir() {
    return QStringLiteral(VISTREL_TEST_SOURCE_DIR);
}

QString driverDir() {
    return QStringLiteral(VISTREL_DRIVER_DIR);
}

} // namespace TestPaths
