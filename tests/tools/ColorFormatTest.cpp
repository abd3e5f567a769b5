// The colour picker's six text forms, its HSL arithmetic at the edges and the stored choice.
#include "tools/ColorFormat.h"
#include "core/Defaults.h"

#include <gtest/gtest.h>

namespace {

// QColor takes floats here, and components outside 0…1 are kept as extended RGB, so they reach the
// formatter unclamped.
QString text(ColorFormat format, double r, double g, double b) {
    return ColorFormats::string(format, QColor::fromRgbF(float(r), float(g), float(b)));
}

// Each row spells out four forms; the NSColor and CSS forms are derived from the SwiftUI and hex
// texts.
TEST(ColorFormatTest, SixFormsOfPlainColours) {
    const struct {
        double r, g, b;
        const char* hex;
        const char* rgb;
        const char* hsl;
        const char* swiftUI;
    } table[] = {
        {1, 0, 0, "#FF0000", "rgb(255, 0, 0)", "hsl(0, 100%, 50%)",
         "Color(red: 1.000, green: 0.000, blue: 0.000)"},
        {1, 1, 1, "#FFFFFF", "rgb(255, 255, 255)", "hsl(0, 0%, 100%)",
         "Color(red: 1.000, green: 1.000, blue: 1.000)"},
        {0, 0, 0, "#000000", "rgb(0, 0, 0)", "hsl(0, 0%, 0%)",
         "Color(red: 0.000, green: 0.000, blue: 0.000)"},
        {0, 0, 1, "#0000FF", "rgb(0, 0, 255)", "hsl(240, 100%, 50%)",
         "Color(red: 0.000, green: 0.000, blue: 1.000)"},
        {0, 1, 0, "#00FF00", "rgb(0, 255, 0)", "hsl(120, 100%, 50%)",
         "Color(red: 0.000, green: 1.000, blue: 0.000)"},
        // Magenta's hue comes from a negative remainder plus 360.
        {1, 0, 1, "#FF00FF", "rgb(255, 0, 255)", "hsl(300, 100%, 50%)",
         "Color(red: 1.000, green: 0.000, blue: 1.000)"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(text(ColorFormat::hex, row.r, row.g, row.b), row.hex);
        EXPECT_EQ(text(ColorFormat::rgb, row.r, row.g, row.b), row.rgb);
        EXPECT_EQ(text(ColorFormat::hsl, row.r, row.g, row.b), row.hsl);
        EXPECT_EQ(text(ColorFormat::swiftUI, row.r, row.g, row.b), row.swiftUI);
        // "Color(red: 1.000, green: 0.000, blue: 0.000)" becomes "NSColor(srgbRed: 1.000, green:
        // 0.000, blue: 0.000, alpha: 1)". Replacing ")" is exact because the text holds just one.
        const QString ns = QString(row.swiftUI)
                               .replace("Color(red: ", "NSColor(srgbRed: ")
                               .replace(")", ", alpha: 1)");
        EXPECT_EQ(text(ColorFormat::nsColor, row.r, row.g, row.b), ns);
        EXPECT_EQ(text(ColorFormat::css, row.r, row.g, row.b),
                  QString("--color: %1;").arg(row.hex));
    }
    // A picked pixel, as the picker sees it.
    EXPECT_EQ(ColorFormats::string(ColorFormat::hsl, QColor("#FF3B30")), "hsl(3, 100%, 59%)");
    // 0x3B is 59 and 59 / 255 = 0.2314; 0x30 is 48 and 48 / 255 = 0.1882. Both are written with
    // three decimals.
    EXPECT_EQ(ColorFormats::string(ColorFormat::nsColor, QColor("#FF3B30")),
              "NSColor(srgbRed: 1.000, green: 0.231, blue: 0.188, alpha: 1)");
}

// For the first colour, (1, 0, 0.004), the hue is 60 × (0 - 0.004) = -0.24, and adding 360 gives
// 359.76.
TEST(ColorFormatTest, RoundingAndClampingAtTheEdges) {
    // A hue just below 360 rounds up to 360, not 0.
    EXPECT_EQ(ColorFormats::hsl(1, 0, 0.004), (ColorFormats::Hsl{360, 100, 50}));
    // 127.5 rounds away from zero.
    EXPECT_EQ(text(ColorFormat::hex, 0.5, 0.5, 0.5), "#808080");
    EXPECT_EQ(text(ColorFormat::rgb, 0.5, 0, 0), "rgb(128, 0, 0)");
    // Components outside 0…1 are clamped before HSL, so saturation never passes 100 %.
    EXPECT_EQ(text(ColorFormat::hex, 1.2, -0.1, 0.5), "#FF0080");
    // Clamped to (1, 0, 0.5), the hue is 60 × (0 - 0.5) + 360 = 330 and the lightness is (1 + 0) /
    // 2.
    EXPECT_EQ(text(ColorFormat::hsl, 1.2, -0.1, 0.5), "hsl(330, 100%, 50%)");
    // Clamped to (1, 0.5, 0.5), the lightness is 0.75 and the saturation 0.5 / (1 - |2 × 0.75 -
    // 1|) = 1. Unclamped, the lightness would already be (1.5 + 0.5) / 2 = 1.
    EXPECT_EQ(text(ColorFormat::hsl, 1.5, 0.5, 0.5), "hsl(0, 100%, 75%)");
}

TEST(ColorFormatTest, TheStoredChoiceIsReadExactly) {
    const std::unique_ptr<Defaults> owned = Defaults::inMemory();
    Defaults& defaults = *owned;
    const QString key = "colorPickerFormat";
    // Nothing is stored or registered in these defaults yet, so this must come before the first
    // setString() to see the fallback.
    EXPECT_EQ(ColorFormats::current(defaults), ColorFormat::hex);
    const struct {
        const char* stored;
        ColorFormat format;
    } table[] = {{"hsl", ColorFormat::hsl},    {"swiftUI", ColorFormat::swiftUI},
                 {"css", ColorFormat::css},    {"HSL", ColorFormat::hex},
                 {"purple", ColorFormat::hex}, {"", ColorFormat::hex}};
    // The match is case-sensitive: "HSL" falls back to hex like an unknown or empty name, although
    // "hsl" is a valid form.
    for (const auto& row : table) {
        defaults.setString(key, row.stored);
        EXPECT_EQ(ColorFormats::current(defaults), row.format) << row.stored;
    }
    // The round trip also covers the names of rgb and nsColor, which the table above leaves out.
    for (ColorFormat f : {ColorFormat::hex, ColorFormat::rgb, ColorFormat::hsl,
                          ColorFormat::swiftUI, ColorFormat::nsColor, ColorFormat::css})
        EXPECT_EQ(ColorFormats::fromString(ColorFormats::toString(f)), f);
}

} // namespace
