#include "selftest/StitchSelfTest.h"

#include "selftest/CommandLineMode.h"

namespace StitchSelfTest {

// Not built yet: the mode declines, so the application starts as usual.
std::optional<int> runIfRequested(const QStringList& args) {
    (void)args;
    return std::nullopt;
}

} // namespace StitchSelfTest
