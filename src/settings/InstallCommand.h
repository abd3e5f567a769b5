#pragma once

#include <QString>
#include <optional>

// The command that installs the command-line tool `vtl` for this user: a symbolic link in
// ~/.local/bin to the `vistrel` launcher, which hands URLs and files to the running
// instance and answers `help`; with no sudo and without replacing anything already there. The
// tool's path is single-quoted, so nothing in it is read by the shell; a path with a control
// character gives no command (it could not be pasted as one line).
namespace InstallCommand {
// The `vistrel` launcher beside the running application.
QString toolPath();
// `mkdir -p "$HOME/.local/bin" && ln -s '<path>' "$HOME/.local/bin/vtl"`, or none.
std::optional<QString> text(const QString& toolPath);
} // namespace InstallCommand
