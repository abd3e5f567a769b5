/*
 * Checks reading a colour from text, writing it back, and sampling a pixel, with hexString as the
 * common form for comparing results.
 */
#include "util/ColorHelpers.h"

#include <gtest/gtest.h>

TEST(ColorHelpers, ParsesOnlySixHexDigits) {
    const struct {
        const char* text;
        const char* hex; // nullptr: not a colour
    } cases[] = {
        {"#FF3B30", "#FF3B30"},       {"FF3B30", "#FF3B30"}, {"ff3b30", "#FF3B30"},
        {" \t#Ff3B30\t ", "#FF3B30"}, {"##FF3B30", nullptr}, {"#FF3B3", nullptr},
        {"#FF3B30AA", nullptr},       {"#FF3G30", nullptr},  {"FF3B30\n", nullptr},
        {"+12345", nullptr},          {"#+12345", nullptr},  {"", nullptr},
    };
    // Accepted text comes back in upper case with one '#'. Spaces and tabs around it are dropped,
    // a line feed is not. +12345 is six characters long and a number parser would take its sign,
    // so each character has to be a digit.
    for (const auto& c : cases) {
        const auto color = ColorHelpers::fromHex(c.text);
        if (c.hex) {
            ASSERT_TRUE(color.has_value()) << c.text;
            EXPECT_EQ(ColorHelpers::hexString(*color), c.hex) << c.text;
        } else {
            EXPECT_FALSE(color.has_value()) << c.text;
        }
    }
}

TEST(ColorHelpers, HexStringRoundsHalvesUp) {
    // 0.5 × 255 is 127.5, which becomes 128, or 80 in hex.
    EXPECT_EQ(ColorHelpers::hexString(QColor::fromRgbF(0.5f, 0, 1)), "#8000FF");
}

TEST(ColorHelpers, PixelSampling) {
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(qRgba(10, 20, 30, 255));
    image.setPixel(3, 2, qRgba(255, 0, 0, 0));
    EXPECT_EQ(ColorHelpers::hexString(*ColorHelpers::colorAtPixel(image, {0, 0})), "#0A141E");
    // A fully transparent pixel reads as black, whatever red it stores.
    EXPECT_EQ(ColorHelpers::hexString(*ColorHelpers::colorAtPixel(image, {3, 2})), "#000000");
    // -0.5 still falls in column 0, while -1 and the width itself, 4, are outside.
    EXPECT_TRUE(ColorHelpers::colorAtPixel(image, {-0.5, 0}).has_value());
    EXPECT_FALSE(ColorHelpers::colorAtPixel(image, {4, 0}).has_value());
    EXPECT_FALSE(ColorHelpers::colorAtPixel(image, {0, -1}).has_value());
    EXPECT_FALSE(ColorHelpers::colorAtPixel(image, {qQNaN(), 0}).has_value());
}
