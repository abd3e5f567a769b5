#include "selftest/SelfTest.h"

#include "selftest/CommandLineMode.h"

namespace SelfTest {

// Not built yet: the mode declines, so the application starts as usual.
std::optional<int> runIfRequested(const QStringList& args) {
    (void)args;
    return std::nullopt;
}

} // namespace SelfTest
