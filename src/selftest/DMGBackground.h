#pragma once

#include <QStringList>
#include <optional>

// The installer window background mode ("--dmg-background").
namespace DMGBackground {
std::optional<int> runIfRequested(const QStringList& args);
}
