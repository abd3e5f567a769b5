/*
 * Checks two steps that come before text recognition, on screens painted in memory: finding the
 * blocks of text in a grey picture, and preparing one block by inverting, scaling and bordering
 * it. Both work on the output of the grey conversion. Expected positions are pixel coordinates of
 * the painted text, so moving a window or a text means changing the rectangles checked as well.
 */
#include "platform/ocr/TextImagePreparation.h"
#include "platform/ocr/TextRegions.h"
#include "support/RecognitionFixtures.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace RecognitionFixtures;

namespace {

QImage grey(const QImage& image) {
    return TextImagePreparation::toGrey(image);
}

} // namespace

TEST(TextImagePreparation, EachBlockIsInvertedAndScaledForItself) {
    // A light screen with one dark window: only the dark block is inverted.
    QImage screen = canvas(QSize(600, 200));
    // The temporary painter ends with this statement, which frees the image for the next one; a
    // QImage takes one active painter at a time.
    QPainter(&screen).fillRect(300, 0, 300, 200, QColor("#202020"));
    drawText(screen, {"dark on light"}, QPoint(10, 10), 9, Qt::black);
    drawText(screen, {"small light text"}, QPoint(310, 10), 9, Qt::white);
    const QImage g = grey(screen);
    const PreparedTextImage light =
        TextImagePreparation::prepareBlock(g, {0, 0, 300, 40}, 12, true);
    const PreparedTextImage dark =
        TextImagePreparation::prepareBlock(g, {300, 0, 300, 40}, 12, true);
    EXPECT_FALSE(light.inverted);
    EXPECT_TRUE(dark.inverted);
    EXPECT_EQ(dark.grey.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(dark.scale, 3.0); // 12 px lines to about 40
    EXPECT_GT(dark.grey.pixelColor(1, 1).lightness(), 200) << "background now light";
    // The block lies inside a border of its own background.
    EXPECT_GT(dark.offset.x(), 0);
    // The border is added on both sides after scaling: 300 × 3 = 900, plus twice the offset.
    EXPECT_EQ(dark.grey.width(), qRound(300 * dark.scale) + 2 * dark.offset.x());

    // Large text and line boxes only: kept at their size.
    EXPECT_EQ(TextImagePreparation::prepareBlock(g, {0, 0, 300, 40}, 48, true).scale, 1.0);
    // The same 12 px lines gave a scale of 3 above; the last argument alone turns enlarging off.
    EXPECT_EQ(TextImagePreparation::prepareBlock(g, {300, 0, 300, 40}, 12, false).scale, 1.0);
    // Transparent pixels count as white.
    QImage clear(10, 10, QImage::Format_ARGB32);
    // Qt::transparent is black with zero alpha, so a conversion that merely dropped the alpha
    // would give 0 instead of 255.
    clear.fill(Qt::transparent);
    EXPECT_EQ(grey(clear).pixelColor(5, 5).lightness(), 255);
}

TEST(TextRegions, BlocksFollowTheTextNotTheFrames) {
    // Two windows side by side with frames, a title bar and a rule under a paragraph.
    QImage screen = canvas(QSize(900, 400), QColor("#3A6EA5"));
    {
        QPainter p(&screen);
        p.fillRect(20, 20, 400, 300, Qt::white);
        p.fillRect(20, 20, 400, 28, QColor("#E6E6EA"));
        p.fillRect(460, 20, 400, 300, QColor("#1E1E20"));
        p.setPen(Qt::black);
        // A one-pixel outline covers one pixel more than the size given, so 399 x 299 lands
        // exactly on the edge of the 400 x 300 window.
        p.drawRect(20, 20, 399, 299);
        p.drawLine(40, 150, 400, 150);
    }
    drawText(screen, {"The title"}, QPoint(180, 22), 12);
    drawText(screen, {"First line of the left window", "Second line of the left window"},
             QPoint(40, 70), 12);
    drawText(screen, {"Below the rule"}, QPoint(40, 156), 12);
    drawText(screen, {"Right window text", "in two lines"}, QPoint(480, 70), 14, Qt::white);

    const QList<TextRegion> regions = TextRegions::find(grey(screen));
    // Counts the regions that contain the whole ink rectangle. A block cut through the text gives
    // 0 and overlapping blocks give 2, so the checks for exactly 1 catch both.
    const auto holding = [&](QRect ink) {
        return std::count_if(regions.begin(), regions.end(),
                             [&](const TextRegion& r) { return r.rect.contains(ink); });
    };
    EXPECT_EQ(holding({182, 28, 50, 8}), 1) << "the title";
    EXPECT_EQ(holding({40, 76, 180, 32}), 1) << "both left lines in one block";
    EXPECT_EQ(holding({40, 162, 80, 8}), 1) << "the text under the rule";
    EXPECT_EQ(holding({480, 78, 120, 38}), 1) << "the right window's lines";
    for (const TextRegion& r : regions) {
        // Each window is 400 wide, so a region that followed a frame would reach this limit.
        EXPECT_LT(r.rect.width(), 400) << "no block spans a frame or both windows";
        EXPECT_GT(r.lineHeight, 8);
        EXPECT_LT(r.lineHeight, 30);
    }
    // Top to bottom.
    for (qsizetype i = 1; i < regions.size(); ++i)
        EXPECT_LE(regions[i - 1].rect.top(), regions[i].rect.top());
    EXPECT_TRUE(TextRegions::find(grey(canvas(QSize(300, 200)))).isEmpty());
}
