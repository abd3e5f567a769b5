#pragma once

#include <QStringList>
#include <optional>

// The application icon maker mode ("--make-icon").
namespace IconMaker {
std::optional<int> runIfRequested(const QStringList& args);
}
