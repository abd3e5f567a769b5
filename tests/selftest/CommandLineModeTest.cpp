/*
 * Checks the helpers that a command-line mode uses to read its arguments and print numbers, and
 * the drawn background of the disk image window. The CommandLineMode tests feed text in and
 * compare the exact result, so a changed separator or decimal form fails them. The background test
 * renders the picture at scale 1 and scale 2 and samples the same layout points in both. The tests
 * share no state and can run in any order.
 */
#include "selftest/CommandLineMode.h"
#include "selftest/DMGBackground.h"

#include <QColor>
#include <gtest/gtest.h>

// The flag is looked for from index 0, with its case respected, and its first appearance decides.
// Exactly count arguments must follow it: "v.mov 2" with count 3 gives nullopt, while "v.mov 2
// o.png extra" gives the first three. What follows is not inspected, so another flag such as
// --render-test is taken as a plain argument.
TEST(CommandLineMode, FindsTheFirstFlagAndTheArgumentsRightAfterIt) {
    const struct {
        QStringList args;
        const char* flag;
        int count;
        std::optional<QStringList> expected;
    } cases[] = {
        {{"vistrel"}, "--video-test", 1, std::nullopt},
        {{"vistrel", "--video-test"}, "--video-test", 1, std::nullopt},
        {{"vistrel", "--video-test", "out"}, "--video-test", 1, QStringList{"out"}},
        {{"vistrel", "x", "--video-test", "a", "--video-test", "b"},
         "--video-test",
         1,
         QStringList{"a"}},
        {{"vistrel", "--video-test", "--render-test"},
         "--video-test",
         1,
         QStringList{"--render-test"}},
        {{"vistrel", "--VIDEO-TEST", "out"}, "--video-test", 1, std::nullopt},
        {{"vistrel", "--studio-frame", "v.mov", "2"}, "--studio-frame", 3, std::nullopt},
        {{"vistrel", "--studio-frame", "v.mov", "2", "o.png", "extra"},
         "--studio-frame",
         3,
         QStringList{"v.mov", "2", "o.png"}},
        {{"--dmg-background", "dir"}, "--dmg-background", 1, QStringList{"dir"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandLineMode::arguments(c.args, c.flag, c.count), c.expected)
            << c.args.join(' ').toStdString();
}

// The whole text must be a finite decimal number. Spaces on either side, a unit, a doubled sign
// and hexadecimal are refused, and so is 1e999, which is too large for a double. An empty optional
// means refused, so it stays distinct from a valid 0.
TEST(CommandLineMode, ATimeIsAFiniteNumber) {
    const struct {
        const char* text;
        std::optional<double> expected;
    } cases[] = {
        {"2", 2.0},  {"-1.5", -1.5}, {"+0.25", 0.25}, {"1e3", 1000.0}, {"abc", {}},   {"", {}},
        {"nan", {}}, {"inf", {}},    {"-inf", {}},    {"NaN", {}},     {"1e999", {}}, {" 2", {}},
        {"2 ", {}},  {"2s", {}},     {"+-2", {}},     {"0x10", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandLineMode::seconds(c.text), c.expected) << c.text;
}

TEST(CommandLineMode, NumbersPrintInTheShortestFormWithAPoint) {
    // Whole numbers keep one decimal, so 2 prints as "2.0"; rect and size follow the same form for
    // each of their values.
    EXPECT_EQ(CommandLineMode::number(2), "2.0");
    EXPECT_EQ(CommandLineMode::number(0.35), "0.35");
    EXPECT_EQ(CommandLineMode::rect(QRectF(0, 0, 910, 440)), "(0.0, 0.0, 910.0, 440.0)");
    EXPECT_EQ(CommandLineMode::size(QSizeF(1.5, 2)), "(1.5, 2.0)");
}

TEST(DMGBackground, SameLayoutAtBothScales) {
    const QImage one = DMGBackground::render(1);
    const QImage two = DMGBackground::render(2);
    ASSERT_EQ(one.size(), QSize(660, 400));
    ASSERT_EQ(two.size(), QSize(1320, 800));
    // The first and the last dot of the shaft carry the ends of the shading; between two
    // dots lies the light face.
    const auto near = [](QColor a, QColor b) {
        // Each colour channel may be off by at most 29, which leaves room for edge smoothing and
        // the glow behind the dots. Alpha is not compared.
        return std::abs(a.red() - b.red()) < 30 && std::abs(a.green() - b.green()) < 30 &&
               std::abs(a.blue() - b.blue()) < 30;
    };
    for (const QImage* image : {&one, &two}) {
        // The scale comes from the width: 660 / 660 = 1 and 1320 / 660 = 2. Layout point (262,
        // 185) is therefore read at pixel (524, 370) in the larger picture.
        const int s = image->width() / 660;
        EXPECT_TRUE(near(image->pixelColor(262 * s, 185 * s), QColor(154, 134, 255)));
        EXPECT_TRUE(near(image->pixelColor(395 * s, 185 * s), QColor(46, 208, 255)));
        // Five points right of the first dot the sample must be nearly white, which shows that the
        // shaft is dotted and not one solid bar.
        EXPECT_GT(image->pixelColor(267 * s, 185 * s).lightness(), 220);
        // The top-left glow is purple, the bottom-right one cyan.
        const QColor topLeft = image->pixelColor(20 * s, 20 * s);
        const QColor bottomRight = image->pixelColor(640 * s, 390 * s);
        EXPECT_GT(topLeft.blue(), topLeft.green());
        EXPECT_GT(bottomRight.green(), bottomRight.red());
    }
}
