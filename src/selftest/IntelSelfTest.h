#pragma once

#include <QStringList>
#include <optional>

// The intelligence self-check mode ("--intel-test").
namespace IntelSelfTest {
std::optional<int> runIfRequested(const QStringList& args);
}
