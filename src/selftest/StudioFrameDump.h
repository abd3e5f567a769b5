#pragma once

#include <QStringList>
#include <optional>

// The single Studio frame mode ("--studio-frame").
namespace StudioFrameDump {
std::optional<int> runIfRequested(const QStringList& args);
}
