#pragma once

#include <QStringList>
#include <optional>

// The video self-check mode ("--video-test").
namespace VideoSelfTest {
std::optional<int> runIfRequested(const QStringList& args);
}
