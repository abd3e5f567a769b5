#pragma once

#include <QString>
#include <array>
#include <optional>

// The look of the pointer the Studio draws over a recording; `hidden` draws none.
enum class StudioCursorStyle { arrow, dot, hidden };

namespace StudioCursorStyles {
const std::array<StudioCursorStyle, 3>& allCases();
}

// Raw values are the case names: "arrow", "dot", "hidden".
QString toString(StudioCursorStyle style);
std::optional<StudioCursorStyle> studioCursorStyleFromString(const QString& raw);
