#pragma once

#include <QColor>
#include <QString>
#include <optional>

// The editor's current colour as kept in the settings file ("annotateColor"): "#RRGGBBAA"
// text in sRGB, so that the alpha of a colour survives.
namespace StoredColor {
QString toText(const QColor& color);
// Exactly "#" and eight hexadecimal digits (any case); anything else is none.
std::optional<QColor> fromText(const QString& text);
} // namespace StoredColor
