/*
 * Checks the geometry that BackgroundLayout::make derives from content bounds, an optional picture
 * and a style, and the surround detection in BackgroundRenderer that feeds it. The layout tests
 * compare exact canvas, frame, content and source rectangles, which build on each other: content
 * plus inset or balance margin gives the frame, and the frame plus padding and aspect gives the
 * canvas. The balance tests paint a block on a uniform surround and expect its bounds, the
 * averaged margin and the surround colour back. Sizes are in points, so pictures with a scale
 * above 1 are painted in pixels and measured in smaller numbers.
 */
#include "background/BackgroundLayout.h"
#include "background/BackgroundRenderer.h"

#include <QColorSpace>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

using Aspect = BackgroundStyle::Aspect;

// Width and height are pixels; `scale` is pixels per point. Every pixel starts equal, so whatever
// a test paints afterwards is the only thing balance() can find.
ScreenImage uniform(int w, int h, const QColor& color, double scale = 1) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return ScreenImage{image, scale};
}

// A 400 × 300 picture whose content covers columns 10…349 and rows 20…279 on a uniform
// surround.
ScreenImage offCentre() {
    ScreenImage image = uniform(400, 300, QColor(240, 240, 244));
    QPainter p(&image.image);
    p.fillRect(QRect(10, 20, 340, 260), QColor(30, 90, 200));
    return image;
}

} // namespace

// Each case starts from the default padding of 64: 200 × 100 grows to 328 × 228. An aspect then
// only widens or heightens that canvas, rounded to whole points: 228 · 16 / 9 = 405.3 gives 405,
// and 328 · 16 / 9 = 583.1 gives 583. Cells 0, 1 and 2 put the frame at the start, centre and end
// of the spare room, so centred in 405 it begins at (405 - 200) / 2 = 102.5.
TEST(BackgroundLayout, PlacesTheFrameOnThePaddedCanvas) {
    const QRectF content(0, 0, 200, 100);
    const struct {
        const char* name;
        Aspect aspect;
        qint64 column, row;
        QRectF contentBounds;
        QSizeF canvas;
        QRectF frame;
    } cases[] = {
        {"default", Aspect::auto_, 1, 1, content, {328, 228}, {64, 64, 200, 100}},
        {"16:9 widens and rounds",
         Aspect::sixteenNine,
         1,
         1,
         content,
         {405, 228},
         {102.5, 64, 200, 100}},
        {"odd cells centre",
         Aspect::sixteenNine,
         5,
         -1,
         content,
         {405, 228},
         {102.5, 64, 200, 100}},
        {"square, top", Aspect::square, 1, 0, {0, 0, 272, 72}, {400, 400}, {64, 64, 272, 72}},
        {"square, bottom",
         Aspect::square,
         1,
         2,
         {0, 0, 272, 72},
         {400, 400},
         {64, 400 - 64 - 72, 272, 72}},
        {"9:16 left", Aspect::nineSixteen, 0, 1, content, {328, 583}, {64, 241.5, 200, 100}},
        {"16:9 right bottom",
         Aspect::sixteenNine,
         2,
         2,
         content,
         {405, 228},
         {405 - 64 - 200, 64, 200, 100}},
    };
    for (const auto& c : cases) {
        BackgroundStyle style;
        style.aspect = c.aspect;
        style.alignment = {c.column, c.row};
        // Without a picture there is no edge colour to read, so the inset colour stays white; with
        // no inset either, content and frame coincide.
        const BackgroundLayout layout = BackgroundLayout::make(c.contentBounds, nullptr, style);
        EXPECT_EQ(layout.canvasSize, c.canvas) << c.name;
        EXPECT_EQ(layout.frameRect, c.frame) << c.name;
        EXPECT_EQ(layout.contentRect, c.frame) << c.name;
        EXPECT_EQ(layout.sourceRect, c.contentBounds) << c.name;
        EXPECT_EQ(layout.insetColor, QColor(Qt::white)) << c.name;
    }
}

TEST(BackgroundLayout, InsetWidensTheFrameAndTheRadiusStaysInsideIt) {
    BackgroundStyle style;
    style.inset = 10;
    style.cornerRadius = 500; // stored as it is, drawn at most half the shorter side
    const BackgroundLayout layout = BackgroundLayout::make(QRectF(0, 0, 280, 80), nullptr, style);
    // The inset is added on both sides, 280 + 2 · 10 by 80 + 2 · 10, and the padding of 64 then
    // surrounds the widened frame. The content therefore starts at 64 + 10 = 74.
    EXPECT_EQ(layout.frameRect, QRectF(64, 64, 300, 100));
    EXPECT_EQ(layout.contentRect, QRectF(74, 74, 280, 80));
    EXPECT_DOUBLE_EQ(layout.cornerRadius, 50);
    EXPECT_EQ(layout.contentOffset(), QPointF(74, 74));
}

TEST(BackgroundLayout, AutoBalanceTrimsTheSurroundAndEvensTheMargins) {
    const ScreenImage image = offCentre();
    const auto found = BackgroundRenderer::balance(image);
    // Stops the test here when nothing was found, since the lines below dereference the result.
    ASSERT_TRUE(found);
    EXPECT_EQ(found->content, QRectF(10, 20, 340, 260));
    EXPECT_DOUBLE_EQ(found->margin, 25); // (10 + 20 + 50 + 20) / 4
    EXPECT_EQ(found->color.rgb(), QColor(240, 240, 244).rgb());

    BackgroundStyle style;
    style.autoBalance = true;
    const BackgroundLayout layout = BackgroundLayout::make(QRectF(0, 0, 400, 300), &image, style);
    // The trimmed 340 × 260 content gets the average margin of 25 on each side, and padding of 64
    // follows outside it. The content thus starts at 64 + 25 = 89, while the source rectangle
    // leaves the uneven surround out.
    EXPECT_EQ(layout.frameRect.size(), QSizeF(390, 310));
    EXPECT_EQ(layout.canvasSize, QSizeF(518, 438));
    EXPECT_EQ(layout.sourceRect, QRectF(10, 20, 340, 260));
    EXPECT_EQ(layout.contentRect, QRectF(89, 89, 340, 260));
    EXPECT_EQ(layout.insetColor.rgb(), QColor(240, 240, 244).rgb());

    // Off, the same picture is framed whole, in its edge colour.
    style.autoBalance = false;
    const BackgroundLayout plain = BackgroundLayout::make(QRectF(0, 0, 400, 300), &image, style);
    EXPECT_EQ(plain.canvasSize, QSizeF(528, 428));
    EXPECT_EQ(plain.insetColor.rgb(), QColor(240, 240, 244).rgb());
}

TEST(BackgroundLayout, BalanceFindsNothingOnUniformOrTinyPictures) {
    // Within 18 in every channel still counts as the surround.
    ScreenImage nearly = uniform(300, 200, QColor(100, 100, 100));
    nearly.image.setPixelColor(150, 100, QColor(118, 82, 118));
    EXPECT_FALSE(BackgroundRenderer::balance(nearly));
    // One differing sample is a single column and row: nothing either.
    nearly.image.setPixelColor(150, 100, QColor(119, 100, 100));
    // A red of 119 is 19 away from 100, just past the tolerance, so here it is the extent of the
    // find that rules it out.
    EXPECT_FALSE(BackgroundRenderer::balance(nearly));

    BackgroundStyle style;
    style.autoBalance = true;
    // With nothing to trim, auto balance leaves the picture whole: 300 + 128 by 200 + 128.
    const BackgroundLayout layout = BackgroundLayout::make(QRectF(0, 0, 300, 200), &nearly, style);
    EXPECT_EQ(layout.canvasSize, QSizeF(428, 328));

    const ScreenImage dot = uniform(1, 1, Qt::black);
    EXPECT_FALSE(BackgroundRenderer::edgeColor(dot));
    EXPECT_EQ(BackgroundLayout::make(QRectF(0, 0, 1, 1), &dot, style).insetColor,
              QColor(Qt::white));
}

TEST(BackgroundLayout, BalanceSamplesLargePicturesAndWorksInPoints) {
    // 2400 × 1400 pixels at scale 2: sampled every 2 pixels; content in points.
    ScreenImage image = uniform(2400, 1400, QColor(250, 250, 250), 2);
    QPainter p(&image.image);
    p.fillRect(QRect(40, 20, 2300, 1340), QColor(20, 20, 20));
    // Ends painting before the image is read; otherwise the painter would stay active on it until
    // the test returns.
    p.end();
    const auto found = BackgroundRenderer::balance(image);
    ASSERT_TRUE(found);
    // The pixel rectangle is halved by the scale. The margins in points are 20 left, 10 top, (2400
    // - 2340) / 2 = 30 right and (1400 - 1360) / 2 = 20 bottom.
    EXPECT_EQ(found->content, QRectF(20, 10, 1150, 670));
    EXPECT_DOUBLE_EQ(found->margin, (20 + 10 + 30 + 20) / 4.0);

    // Thin margins are widened to 8, wide ones limited to 64.
    ScreenImage thin = uniform(100, 100, Qt::white);
    // The temporary painter ends with this statement, so the block is complete before balance()
    // reads it. All four margins are 2 here and 240 in the next picture, so the averages fall
    // outside both limits.
    QPainter(&thin.image).fillRect(QRect(2, 2, 96, 96), Qt::black);
    EXPECT_DOUBLE_EQ(BackgroundRenderer::balance(thin)->margin, 8);
    ScreenImage small = uniform(500, 500, Qt::white);
    QPainter(&small.image).fillRect(QRect(240, 240, 20, 20), Qt::black);
    EXPECT_DOUBLE_EQ(BackgroundRenderer::balance(small)->margin, 64);
}

TEST(BackgroundLayout, BalanceReadsTaggedPicturesInSrgb) {
    // An orange Display P3 surround is measured as its sRGB colour, not as its stored bytes.
    ScreenImage image = uniform(400, 300, QColor(220, 150, 80));
    QPainter(&image.image).fillRect(QRect(10, 20, 340, 260), QColor(30, 90, 200));
    // Setting the colour space only tags the image and leaves its bytes alone. It comes after the
    // painting, so both colours are stored as given and merely read differently.
    image.image.setColorSpace(QColorSpace::DisplayP3);
    const QColor inSrgb = QColorSpace(QColorSpace::DisplayP3)
                              .transformationToColorSpace(QColorSpace::SRgb)
                              .map(QColor(220, 150, 80));
    ASSERT_GT(inSrgb.red() - 220, 5); // the two readings differ
    const auto edge = BackgroundRenderer::edgeColor(image);
    ASSERT_TRUE(edge);
    // One step of difference is allowed per channel for rounding in the conversion.
    EXPECT_NEAR(edge->red(), inSrgb.red(), 1);
    EXPECT_NEAR(edge->green(), inSrgb.green(), 1);
    EXPECT_NEAR(edge->blue(), inSrgb.blue(), 1);
    const auto balanced = BackgroundRenderer::balance(image);
    ASSERT_TRUE(balanced);
    EXPECT_EQ(balanced->content, QRectF(10, 20, 340, 260));
}
