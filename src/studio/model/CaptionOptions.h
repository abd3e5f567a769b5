#pragma once

#include <QString>
#include <array>
#include <optional>

// The look of burned-in captions: white text on a dark rounded box, with a dark outline, or
// with a soft shadow.
enum class CaptionStyle { box, outline, minimal };
// Caption font size: 34, 44 or 58 layout units.
enum class CaptionSize { small, medium, large };
// The edge of the picture near which burned-in captions stand.
enum class CaptionPosition { bottom, top };

namespace CaptionOptions {
const std::array<CaptionStyle, 3>& styles();
const std::array<CaptionSize, 3>& sizes();
const std::array<CaptionPosition, 2>& positions();
} // namespace CaptionOptions

// Raw values are the case names ("box", "medium", "bottom", …), case-sensitive.
QString toString(CaptionStyle style);
QString toString(CaptionSize size);
QString toString(CaptionPosition position);
std::optional<CaptionStyle> captionStyleFromString(const QString& raw);
std::optional<CaptionSize> captionSizeFromString(const QString& raw);
std::optional<CaptionPosition> captionPositionFromString(const QString& raw);
