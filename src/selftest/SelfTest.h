#pragma once

#include <QStringList>
#include <optional>

// The render self-check mode ("--render-test FILE"): draws a synthetic picture with every
// drawing tool and style, checks crop and undo, renders pictures on three backgrounds and
// measures auto-balance. Prints four lines and writes six PNG files beside FILE. Exit
// status 1 when a check fails or a file cannot be written (one "error: " line).
namespace SelfTest {
std::optional<int> runIfRequested(const QStringList& args);

// FILE without its extension: the stem the sibling files are named after.
QString siblingBase(const QString& path);
} // namespace SelfTest
