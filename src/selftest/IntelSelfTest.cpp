#include "selftest/IntelSelfTest.h"

#include "selftest/CommandLineMode.h"

namespace IntelSelfTest {

// Not built yet: the mode declines, so the application starts as usual.
std::optional<int> runIfRequested(const QStringList& args) {
    (void)args;
    return std::nullopt;
}

} // namespace IntelSelfTest
