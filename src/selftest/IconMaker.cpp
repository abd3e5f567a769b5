#include "selftest/IconMaker.h"

#include "selftest/CommandLineMode.h"

namespace IconMaker {

// Not built yet: the mode declines, so the application starts as usual.
std::optional<int> runIfRequested(const QStringList& args) {
    (void)args;
    return std::nullopt;
}

} // namespace IconMaker
