#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>

// Starting other programs. Arguments go to the program as they are: no shell parses them.
namespace Processes {

// Starts `program` with `arguments`, detached from this process (it outlives it). False when
// it could not be started.
bool startDetached(const QString& program, const QStringList& arguments = {});

// Runs the executable at `path` with no arguments in a process group of its own, its output
// going where ours goes. The future ends when it has exited, could not be started, or was
// stopped: `terminateAfterMs` after the start the whole group gets SIGTERM, and whatever of
// it is left `killAfterMs` later SIGKILL. The waiting happens on a worker thread.
QFuture<void> runInOwnGroup(const QString& path, int terminateAfterMs, int killAfterMs);

// Runs `program` (looked up on PATH) with `arguments` and tells, from a worker thread,
// whether it ended with status 0; false when it could not be started. One still running
// after `settleMs` counts as a success (an opener that stays in the foreground with what it
// opened) and is reaped whenever it ends.
QFuture<bool> succeeds(const QString& program, const QStringList& arguments, int settleMs);

} // namespace Processes
