#pragma once

#include <QStringList>
#include <optional>

// The stitching self-check mode ("--stitch-test").
namespace StitchSelfTest {
std::optional<int> runIfRequested(const QStringList& args);
}
