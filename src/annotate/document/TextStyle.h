#pragma once

#include <QString>
#include <array>
#include <optional>

// The looks of a text mark, in picker order. A new document starts with `pill`.
enum class TextStyle { plain, outlined, pill, labelOutline, highlight, shadow, code };

namespace TextStyles {
const std::array<TextStyle, 7>& allCases();
// What the toolbar shows ("Label" for `pill`, "Marker" for `highlight`, …).
QString title(TextStyle style);
} // namespace TextStyles

QString toString(TextStyle style);
// The style whose raw value equals `raw` exactly (titles are not raw values), else none.
std::optional<TextStyle> textStyleFromString(const QString& raw);
