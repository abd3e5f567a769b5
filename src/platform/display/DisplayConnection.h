#pragma once

#include <QString>
#include <optional>

// Whether an X11 display can be used, checked before any GUI object exists so that a
// missing display gives a clear message instead of an abort inside the toolkit.
namespace DisplayConnection {
// Why no X11 display can be used, in words for the user; none when a connection works.
std::optional<QString> problem();
} // namespace DisplayConnection
