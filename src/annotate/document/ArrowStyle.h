#pragma once

#include <QString>
#include <array>
#include <optional>

// The looks of an arrow mark, in picker order. A `curved` arrow bends towards the mark's
// control point.
enum class ArrowStyle { tapered, line, double_, curved };

namespace ArrowStyles {
const std::array<ArrowStyle, 4>& allCases();
QString title(ArrowStyle style);
QString symbol(ArrowStyle style);
} // namespace ArrowStyles

// The raw value: "tapered", "line", "double", "curved" (`double` is a C++ keyword, hence the
// trailing underscore of the case).
QString toString(ArrowStyle style);
std::optional<ArrowStyle> arrowStyleFromString(const QString& raw);
