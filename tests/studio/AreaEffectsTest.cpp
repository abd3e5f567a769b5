// Blur, pixelate and highlight areas on raw recorded frames.
#include "studio/model/AreaEffects.h"

#include "studio/model/StudioSpans.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>

namespace {

EffectSpan span(EffectSpan::Kind kind, double start, double end, QRectF area = {0, 0, 1, 1},
                double strength = 0.6) {
    return StudioSpans::effect(start, end, kind, area, strength);
}

// Black and white squares of `cell` pixels: any blur or averaging shows.
QImage checkerboard(QSize size, int cell) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = ((x / cell + y / cell) % 2) ? 0xffffffff : 0xff000000;
    }
    return image;
}

// Red follows x, green follows y: every pixel of a small frame differs.
QImage gradient(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, 0));
    return image;
}

// The bounding box of the pixels where two frames differ at all.
QRect changedBox(const QImage& a, const QImage& b) {
    QRect box;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (p[x] != q[x])
                box |= QRect(x, y, 1, 1);
    }
    return box;
}

bool uniform(const QImage& image, const QRect& rect) {
    const QRgb first = image.pixel(rect.topLeft());
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

} // namespace

TEST(AreaEffects, StrengthSetsBlurAndCellSize) {
    const struct {
        double strength, side, sigma, cell;
    } cases[] = {
        {0.6, 1920, 46.08, 49.92},
        {0, 1920, 11.52, 15.36},
        {0, 400, 3, 6}, // lower bounds on small frames
        {1, 1080, 38.88, 41.04},
        {NAN, 1920, 11.52, 15.36}, // not a number reads as 0
        {50, 1920, 69.12, 72.96},  // at most 1
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(AreaEffects::blurSigma(c.strength, c.side), c.sigma, 1e-9) << c.strength;
        EXPECT_NEAR(AreaEffects::cellSize(c.strength, c.side), c.cell, 1e-9) << c.strength;
    }
}

TEST(AreaEffects, AreaRoundsOutwardsAndCutsToTheFrame) {
    const struct {
        const char* what;
        QRectF fractions;
        QSize frame;
        QRect area;
    } cases[] = {
        {"0.35 from the top", {0.3, 0.35, 0.4, 0.3}, {1920, 1080}, {576, 378, 768, 324}},
        {"fractions round outwards", {0.1001, 0.1, 0.2, 0.2}, {100, 100}, {10, 10, 21, 20}},
        {"cut to the frame", {-0.1, 0.9, 0.3, 0.3}, {100, 100}, {0, 90, 20, 10}},
        {"wholly outside", {1.2, 0, 0.1, 0.1}, {100, 100}, {}},
        {"a pixel wide", {0.5, 0.5, 0.01, 0.5}, {100, 100}, {}},
        {"under 2 pixels once cut", {0.99, 0, 0.5, 0.5}, {100, 100}, {}},
    };
    for (const auto& c : cases) {
        const EffectSpan e = span(EffectSpan::Kind::blur, 0, 1, c.fractions);
        EXPECT_EQ(AreaEffects::area(e, c.frame), c.area) << c.what;
    }
}

TEST(AreaEffects, RedactionHoldsWhileHighlightsFade) {
    using Kind = EffectSpan::Kind;
    const struct {
        Kind kind;
        double start, end, t, weight;
    } cases[] = {
        // Blur and pixelate are at full weight on every frame of their span, ends included.
        {Kind::blur, 1, 4, 1, 1},
        {Kind::blur, 1, 4, 2.5, 1},
        {Kind::pixelate, 1, 4, 4, 1},
        {Kind::blur, 1, 4, 0.99, 0},
        {Kind::pixelate, 1, 4, 4.01, 0},
        // A 3-second highlight reaches full weight 0.15 s after its start.
        {Kind::highlight, 1, 4, 1, 0},
        {Kind::highlight, 1, 4, 1.075, 0.5},
        {Kind::highlight, 1, 4, 1.15, 1},
        {Kind::highlight, 1, 4, 3.85, 1},
        {Kind::highlight, 1, 4, 4, 0},
        // A 0.3-second one ramps over 0.1 s; one without length is at full weight.
        {Kind::highlight, 1, 1.3, 1.05, 0.5},
        {Kind::highlight, 2, 2, 2, 1},
        {Kind::hideCursor, 1, 4, 2, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(AreaEffects::weight(span(c.kind, c.start, c.end), c.t), c.weight, 1e-9)
            << toString(c.kind).toStdString() << " " << c.t;
}

TEST(AreaEffects, BlurChangesOnlyItsAreaFromTheFirstFrame) {
    const QImage frame = checkerboard({1920, 1080}, 8);
    const QList<EffectSpan> spans = {span(EffectSpan::Kind::blur, 1, 3, {0.3, 0.35, 0.4, 0.3})};
    for (const double t : {1.0, 2.0, 3.0}) {
        const QImage blurred = AreaEffects::apply(frame, spans, t);
        ASSERT_EQ(blurred.size(), frame.size());
        const QRect changed = changedBox(frame, blurred);
        EXPECT_TRUE(QRect(576, 378, 768, 324).contains(changed)) << t;
        // Inside, the squares are gone: every pixel near mid-grey.
        EXPECT_NEAR(qGray(blurred.pixel(960, 540)), 128, 12) << t;
        EXPECT_NEAR(qGray(blurred.pixel(580, 382)), 128, 24) << t;
    }
    // Outside its span the frame itself comes back.
    EXPECT_EQ(AreaEffects::apply(frame, spans, 3.5).cacheKey(), frame.cacheKey());
}

TEST(AreaEffects, PixelCellsAreMeansAnchoredAtTheAreasBottomLeft) {
    const QImage frame = gradient({200, 100});
    // Area x 20…120, y 20…80 on a 200-pixel frame: cells of 6 from (20, 80) right and up.
    const QImage cells = AreaEffects::apply(
        frame, {span(EffectSpan::Kind::pixelate, 0, 1, {0.1, 0.2, 0.5, 0.6}, 0)}, 0.5);
    EXPECT_TRUE(QRect(20, 20, 100, 60).contains(changedBox(frame, cells)));
    EXPECT_TRUE(uniform(cells, {20, 74, 6, 6}));
    EXPECT_TRUE(uniform(cells, {26, 68, 6, 6}));
    EXPECT_NE(cells.pixel(25, 74), cells.pixel(26, 74));
    EXPECT_NE(cells.pixel(26, 73), cells.pixel(26, 74));
    // Each cell is the mean of its pixels (x 20…25: 22.5; y 74…79: 76.5), not one of them.
    EXPECT_NEAR(qRed(cells.pixel(20, 74)), 22.5, 0.6);
    EXPECT_NEAR(qGreen(cells.pixel(20, 74)), 76.5, 0.6);
    // The last column's cells reach past the area (x 116…121) and take the frame's pixels
    // there into their mean.
    EXPECT_NEAR(qRed(cells.pixel(119, 74)), 118.5, 0.6);

    // At strength 0.6 on 1920 pixels the cells are 50 wide (49.92 to whole pixels), from
    // the area's corner (576, 702).
    const QImage wide =
        AreaEffects::apply(checkerboard({1920, 1080}, 7),
                           {span(EffectSpan::Kind::pixelate, 0, 1, {0.3, 0.35, 0.4, 0.3})}, 0.5);
    EXPECT_TRUE(uniform(wide, {576, 652, 50, 50}));
    EXPECT_TRUE(uniform(wide, {626, 602, 50, 50}));
}

TEST(AreaEffects, HighlightDimsTheOutside) {
    QImage white(400, 300, QImage::Format_ARGB32_Premultiplied);
    white.fill(Qt::white);
    const QRectF area(0.25, 0.25, 0.5, 0.5); // x 100…300, y 75…225
    const struct {
        double strength, t, outside;
    } cases[] = {
        {1, 2, 0.2 * 255},     // black at 80 % outside
        {0, 2, 0.7 * 255},     // at 30 %
        {1, 1.075, 0.6 * 255}, // half faded in: 40 %
    };
    for (const auto& c : cases) {
        const QImage lit = AreaEffects::apply(
            white, {span(EffectSpan::Kind::highlight, 1, 4, area, c.strength)}, c.t);
        EXPECT_NEAR(qGray(lit.pixel(20, 20)), c.outside, 1.5) << c.strength << " " << c.t;
        EXPECT_NEAR(qGray(lit.pixel(390, 290)), c.outside, 1.5) << c.strength << " " << c.t;
        EXPECT_EQ(lit.pixel(200, 150), qRgb(255, 255, 255));
        EXPECT_EQ(lit.pixel(101, 150), qRgb(255, 255, 255));
        // The hole's corners are rounded: the area's very corner is dimmed.
        EXPECT_LT(qGray(lit.pixel(100, 75)), 250) << c.strength;
    }
}

TEST(AreaEffects, LaterSpansApplyOverEarlierOnes) {
    using Kind = EffectSpan::Kind;
    const QImage frame = checkerboard({400, 300}, 5);
    const QRectF area(0.1, 0.1, 0.5, 0.5);
    // Area x 40…240, y 30…180; cells of 6 (strength 0 on 400 px) from (40, 180).
    const QRect cell(40, 174, 6, 6);
    const QImage blurredCells = AreaEffects::apply(
        frame, {span(Kind::pixelate, 0, 1, area, 0), span(Kind::blur, 0, 1, area, 0)}, 0.5);
    const QImage cellsOfBlur = AreaEffects::apply(
        frame, {span(Kind::blur, 0, 1, area, 0), span(Kind::pixelate, 0, 1, area, 0)}, 0.5);
    EXPECT_TRUE(uniform(cellsOfBlur, cell));
    EXPECT_FALSE(uniform(blurredCells, cell));
    // Spans that do not cover the time, or whose area is off the frame, cost nothing.
    const QImage untouched = AreaEffects::apply(
        frame, {span(Kind::blur, 2, 3, area), span(Kind::pixelate, 0, 1, {2, 2, 0.5, 0.5})}, 0.5);
    EXPECT_EQ(untouched.cacheKey(), frame.cacheKey());
}
