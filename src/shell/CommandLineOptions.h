#pragma once

#include <QStringList>
#include <optional>

// The options the `vistrel` executable itself answers: --help (-h, or `help` as the first
// argument, which the `vtl` link of the install command is called with) prints the usage,
// --version the version, both on standard output with exit status 0; an option it does not
// know ("--anything") prints one line on standard error and ends with status 2, so that a
// typing error is never taken for a launch. Arguments that are no options (URLs, files) and
// the command-line modes' flags are left to the modes and the application.
namespace CommandLineOptions {

// The usage text, ending with a newline.
QString usage();

// Exit status when `args` (the program path first) ask for help or the version or hold an
// unknown option; none when the launch goes on.
std::optional<int> runIfRequested(const QStringList& args);

} // namespace CommandLineOptions
