#pragma once

#include <QFuture>
#include <QString>
#include <optional>

// Runs the user's shortcut at the start and stop of a recording: a script of that name in
// "$XDG_CONFIG_HOME/Vistrel/shortcuts/", run directly (no shell, no arguments) in a process
// group of its own, with our output. A run that lasts 5 s is stopped: SIGTERM to its group,
// SIGKILL a second later. Nothing is reported: a missing or failing script only ends the
// wait.
namespace ShortcutRunner {

// Ends when the script has ended, could not start or was stopped; at once for a blank name
// or one that is not a plain file name.
QFuture<void> run(const QString& name);

// The script `name` stands for: none when it is blank after trimming spaces and tabs, holds
// "/" or a control character, or starts with "." or "-".
std::optional<QString> scriptPath(const QString& name);
// The folder the scripts live in.
QString folder();

inline constexpr int terminateAfterMs = 5000;
inline constexpr int killAfterMs = 1000;

} // namespace ShortcutRunner
