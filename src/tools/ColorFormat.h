#pragma once

#include <QColor>
#include <QString>
#include <optional>

class Defaults;

// The text forms in which the colour picker copies a colour; the user's choice is stored
// under "colorPickerFormat" as the form's raw value (its case name, compared exactly).
enum class ColorFormat { hex, rgb, hsl, swiftUI, nsColor, css };

namespace ColorFormats {

QString toString(ColorFormat format);
// The form whose raw value is exactly `raw`; none for any other text.
std::optional<ColorFormat> fromString(const QString& raw);
// The choice stored in `defaults`; hex when nothing, or no known raw value, is stored.
ColorFormat current(const Defaults& defaults);

// The colour's sRGB components (read unclamped, so extended colours keep values outside
// 0…1) written in `format`. Numbers always use the C locale. Examples for (1, 0.231, 0.188):
//   hex      #FF3B30
//   rgb      rgb(255, 59, 48)
//   hsl      hsl(3, 100%, 59%)
//   swiftUI  Color(red: 1.000, green: 0.231, blue: 0.188)
//   nsColor  NSColor(srgbRed: 1.000, green: 0.231, blue: 0.188, alpha: 1)
//   css      --color: #FF3B30;
QString string(ColorFormat format, const QColor& color);

// Hue in degrees, saturation and lightness in percent, each rounded half away from zero,
// of components first clamped to 0…1 (so no saturation above 100 % and no division by 0).
struct Hsl {
    int h = 0;
    int s = 0;
    int l = 0;
    bool operator==(const Hsl&) const = default;
};
Hsl hsl(double r, double g, double b);

} // namespace ColorFormats
