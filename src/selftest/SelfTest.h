#pragma once

#include <QStringList>
#include <optional>

// The render self-check mode ("--render-test").
namespace SelfTest {
std::optional<int> runIfRequested(const QStringList& args);
}
