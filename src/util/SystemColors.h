#pragma once

#include <QColor>

// The named system colours as they look in the dark appearance, which the application
// always uses. Every "system red", "system blue" … of the interface comes from this table.
enum class SystemColor { red, orange, yellow, green, mint, teal, blue, indigo, purple, pink, gray };

namespace SystemColors {
QColor color(SystemColor which);
} // namespace SystemColors
