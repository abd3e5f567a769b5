/*
 * Writes a colour as text in one of six forms and translates between the forms and their stored
 * names. Both directions of the naming read one table, so a new form needs a row there as well as
 * a case in string(). string() converts the colour once and hands the same three components to
 * whichever form is asked for; of the forms written out here, only the HSL one clamps them.
 */
#include "tools/ColorFormat.h"

#include "core/settings/ToolPrefs.h"
#include "util/ColorHelpers.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ColorFormats {

namespace {
const std::array<std::pair<ColorFormat, const char*>, 6> kNames{{
    {ColorFormat::hex, "hex"},
    {ColorFormat::rgb, "rgb"},
    {ColorFormat::hsl, "hsl"},
    {ColorFormat::swiftUI, "swiftUI"},
    {ColorFormat::nsColor, "nsColor"},
    {ColorFormat::css, "css"},
}};

// 255 × v rounded half away from zero (std::round does exactly that).
int byte(double v) {
    // Nothing is clamped here: 0.231 gives 58.905 and so 59, while an extended component of 1.2
    // gives 306.
    return int(std::round(v * 255.0));
}

// Converting NaN or infinity to int is undefined in C++, so those become 0 first.
int rounded(double v) {
    return std::isfinite(v) ? int(std::round(v)) : 0;
}
} // namespace

QString toString(ColorFormat format) {
    for (const auto& [value, name] : kNames)
        if (value == format)
            return QString::fromLatin1(name);
    return QStringLiteral("hex");
}

std::optional<ColorFormat> fromString(const QString& raw) {
    for (const auto& [value, name] : kNames)
        if (raw == QLatin1String(name))
            return value;
    return std::nullopt;
}

ColorFormat current(const Defaults& defaults) {
    const auto stored = ToolPrefs::colorPickerFormat.stored(defaults);
    return stored ? fromString(*stored).value_or(ColorFormat::hex) : ColorFormat::hex;
}

Hsl hsl(double r, double g, double b) {
    const auto unit = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
    r = unit(r);
    g = unit(g);
    b = unit(b);
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double l = (max + min) / 2;
    const double d = max - min;
    double h = 0;
    double s = 0;
    // Greys have d = 0 and skip this block, which would divide by it; their hue and saturation
    // stay 0.
    if (d > 0) {
        // For (1, 0.231, 0.188), l is 0.594 and d is 0.812; the denominator is also 0.812, so s is
        // 1.
        const double denominator = 1 - std::fabs(2 * l - 1);
        s = denominator > 0 ? d / denominator : 0;
        if (r == max)
            h = std::fmod((g - b) / d, 6.0); // keeps the sign of g − b
        else if (g == max)
            h = (b - r) / d + 2;
        else
            h = (r - g) / d + 4;
        // So far h counts sixths of the circle, from −1 to 5. For (1, 0, 0.5) it is −0.5, thus
        // −30°, which the next step turns into 330°.
        h *= 60;
        if (h < 0)
            h += 360;
    }
    return {rounded(h), rounded(s * 100), rounded(l * 100)};
}

QString string(ColorFormat format, const QColor& color) {
    // Pixels and hex colours are sRGB already; the extended form keeps values beyond 0…1.
    const QColor c = color.toExtendedRgb();
    const double r = c.redF();
    const double g = c.greenF();
    const double b = c.blueF();
    switch (format) {
    case ColorFormat::hex:
        return ColorHelpers::hexString(c);
    case ColorFormat::rgb:
        return QStringLiteral("rgb(%1, %2, %3)").arg(byte(r)).arg(byte(g)).arg(byte(b));
    case ColorFormat::hsl: {
        const Hsl v = hsl(r, g, b);
        // A percent sign with no digit after it is not a placeholder, so arg() leaves it in the
        // text.
        return QStringLiteral("hsl(%1, %2%, %3%)").arg(v.h).arg(v.s).arg(v.l);
    }
    case ColorFormat::swiftUI:
        // QString::asprintf formats in the C locale whatever the user's locale.
        return QString::asprintf("Color(red: %.3f, green: %.3f, blue: %.3f)", r, g, b);
    case ColorFormat::nsColor:
        return QString::asprintf("NSColor(srgbRed: %.3f, green: %.3f, blue: %.3f, alpha: 1)", r, g,
                                 b);
    case ColorFormat::css:
        return QStringLiteral("--color: %1;").arg(ColorHelpers::hexString(c));
    }
    return ColorHelpers::hexString(c);
}

} // namespace ColorFormats
