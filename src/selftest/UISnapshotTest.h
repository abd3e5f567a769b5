#pragma once

#include <QStringList>
#include <optional>

// The interface snapshots mode ("--ui-snapshots").
namespace UISnapshotTest {
std::optional<int> runIfRequested(const QStringList& args);
}
