#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>
#include <optional>

// Joins the segment files of recordings that ended without being finished.
// TODO(recording): finding and joining segments replaces this minimal form.
namespace RecordingRecovery {
// Looks in `folder` (none: the library folder); resolves to the joined files.
QFuture<QStringList> run(const std::optional<QString>& folder, bool addToLibrary);
} // namespace RecordingRecovery
