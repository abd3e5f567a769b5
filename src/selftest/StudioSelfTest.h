#pragma once

#include <QStringList>
#include <optional>

// The Studio self-check mode ("--studio-test").
namespace StudioSelfTest {
std::optional<int> runIfRequested(const QStringList& args);
}
