/*
 * Tests how a document turns its base image, marks, layers and background into one bitmap, and how
 * whole-image edits change the base. Each test builds a small synthetic picture whose pixels can
 * be worked out by hand, applies an edit, and reads back sizes, single pixels and the undo
 * history. Sizes of bitmaps are in pixels, while marks, padding and content bounds are in points,
 * with the image's scale between them. The last tests check the blurred and pixelated copies of
 * the base that effect marks draw from.
 */
#include "annotate/document/AnnotateDocument.h"
#include "annotate/document/EffectImages.h"
#include "annotate/document/RasterEdits.h"
#include "support/TestDocumentServices.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

ScreenImage solid(int w, int h, double scale = 1, QColor color = Qt::white) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return ScreenImage{image, scale};
}

// Four quadrants of different colours, so that turns and mirrors can be told apart.
ScreenImage quadrants(int w, int h) {
    // Red is full in the left half and green in the top half. Clockwise from the top left the
    // colours are (255, 255, 80), (0, 255, 80), (0, 0, 80) and (255, 0, 80), so no turn or mirror
    // maps the picture to itself.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x < w / 2 ? 255 : 0, y < h / 2 ? 255 : 0, 80));
    return ScreenImage{image, 1};
}

// A picture with detail in every cell, for the effect filters.
ScreenImage noise(int w, int h, double scale) {
    // The pixels depend only on their position, so two calls with the same size give equal images
    // and results can be compared across runs.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x ^ y) % 256));
    return ScreenImage{image, scale};
}

// Covers only (5, 5) to (20, 20), so it fits inside the pictures used here and does not enlarge
// the content.
Annotation rectangleMark() {
    Annotation a;
    a.tool = AnnotationTool::rectangle;
    a.start = {5, 5};
    a.end = {20, 20};
    a.color = Qt::red;
    a.lineWidth = 2;
    return a;
}

// Each test gets its own services, so settings do not carry over from one to the next. Documents
// are locals of the test body and are destroyed before the services they were given.
class DocumentCompositionTest : public ::testing::Test {
protected:
    Defaults& defaults() { return *services.defaults; }
    const BackgroundPictures& pictures() { return services.pictures; }

    TestDocumentServices services;
};

} // namespace

TEST_F(DocumentCompositionTest, NothingToAddFlattensToTheBaseItself) {
    AnnotateDocument doc(solid(101, 51, 2), defaults(), pictures());
    // Equal cache keys mean that both images share the same data, so no copy was drawn. Comparing
    // pixels would not show this.
    EXPECT_EQ(doc.flattened().image.cacheKey(), doc.base().image.cacheKey());

    // A mark makes a new bitmap of the same pixel size and scale, even for an odd pixel size
    // at scale 2 (the content is whole on the pixel grid, not widened to whole points).
    doc.add(rectangleMark());
    const ScreenImage flat = doc.flattened();
    EXPECT_NE(flat.image.cacheKey(), doc.base().image.cacheKey());
    EXPECT_EQ(flat.image.size(), QSize(101, 51));
    EXPECT_EQ(flat.scale, 2);
    // The image is 50.5 × 25.5 points. Its last pixel must be fully opaque, or the half point at
    // the edge was lost.
    EXPECT_EQ(qAlpha(flat.image.pixel(100, 50)), 255);
}

TEST_F(DocumentCompositionTest, BackgroundCanvasAtTheBaseScale) {
    AnnotateDocument doc(solid(1000, 600, 2), defaults(), pictures());
    BackgroundStyle style;
    style.padding = 60; // 500 × 300 points framed by 60 on each side: 620 × 420
    doc.setBackground(style);
    const ScreenImage flat = doc.flattened();
    // 620 × 420 points at the base's scale of 2 make 1240 × 840 pixels.
    EXPECT_EQ(flat.image.size(), QSize(1240, 840));
    EXPECT_EQ(flat.scale, 2);
}

TEST_F(DocumentCompositionTest, ImageLayerPastTheBaseGrowsTheCanvasWithTransparentCorners) {
    AnnotateDocument doc(solid(100, 80, 1, Qt::blue), defaults(), pictures());
    Annotation layer;
    layer.tool = AnnotationTool::image;
    layer.start = {-50, -20};
    layer.end = {10, 10};
    layer.image = solid(30, 15, 1, Qt::green).image;
    ASSERT_TRUE(doc.add(layer));
    // The union of the base (0, 0, 100, 80) and the layer runs from (-50, -20) to (100, 80). The
    // base therefore starts at pixel (50, 20) of the flattened image, and pixel (120, 60) there is
    // base pixel (70, 40).
    EXPECT_EQ(doc.contentBounds(), QRectF(-50, -20, 150, 100));

    const QImage flat = doc.flattened().image;
    ASSERT_EQ(flat.size(), QSize(150, 100));
    EXPECT_EQ(qAlpha(flat.pixel(140, 5)), 0);        // above the base, beside the layer
    EXPECT_EQ(qAlpha(flat.pixel(5, 95)), 0);         // below the layer, left of the base
    EXPECT_EQ(flat.pixel(20, 10), qRgb(0, 255, 0));  // the layer
    EXPECT_EQ(flat.pixel(120, 60), qRgb(0, 0, 255)); // the base
}

TEST_F(DocumentCompositionTest, RotateLeftSwapsTheSizeBakesTheMarksAndUndoes) {
    AnnotateDocument doc(quadrants(300, 200), defaults(), pictures());
    doc.add(rectangleMark());
    doc.setBackground(BackgroundStyle{});
    // Counted after the setup, so that the check below sees only the steps added by the turn.
    const int steps = doc.history().undoCount();

    ASSERT_TRUE(doc.apply(AnnotateDocument::Transform::rotateLeft));
    EXPECT_EQ(doc.base().image.size(), QSize(200, 300));
    EXPECT_TRUE(doc.annotations().isEmpty());
    EXPECT_FALSE(doc.selectedID().has_value());
    EXPECT_TRUE(doc.background().has_value()); // kept
    // Baking the marks and turning the base must be a single step, so that one undo brings back
    // the size and the editable mark together.
    EXPECT_EQ(doc.history().undoCount(), steps + 1);
    // A quarter turn counter-clockwise: the top-right quadrant (green) is now top-left.
    EXPECT_EQ(doc.base().image.pixel(10, 10), qRgb(0, 255, 80));
    // A left turn sends (x, y) to (y, 299 - x), so this pixel comes from (9, 10) in the top-left
    // quadrant. That point lies inside the baked red outline, not on it, and so still shows the
    // quadrant's colour.
    EXPECT_EQ(doc.base().image.pixel(10, 290), qRgb(255, 255, 80));

    doc.undo();
    EXPECT_EQ(doc.base().image.size(), QSize(300, 200));
    ASSERT_EQ(doc.annotations().size(), 1);
    EXPECT_TRUE(doc.background().has_value());
}

// Compares the exact pixels after each pair, so a turn or mirror may not resample or lose an edge
// row.
TEST_F(DocumentCompositionTest, TurnsAndMirrorsUndoEachOther) {
    const ScreenImage original = quadrants(300, 200);
    const struct {
        AnnotateTransform first, second;
    } pairs[] = {{AnnotateTransform::rotateLeft, AnnotateTransform::rotateRight},
                 {AnnotateTransform::rotateRight, AnnotateTransform::rotateLeft},
                 {AnnotateTransform::flipHorizontal, AnnotateTransform::flipHorizontal},
                 {AnnotateTransform::flipVertical, AnnotateTransform::flipVertical}};
    for (const auto& pair : pairs) {
        AnnotateDocument doc(original, defaults(), pictures());
        ASSERT_TRUE(doc.apply(pair.first));
        // Without this check, two transforms that did nothing would pass as well.
        EXPECT_NE(doc.base().image, original.image);
        ASSERT_TRUE(doc.apply(pair.second));
        EXPECT_EQ(doc.base().image, original.image);
    }
}

TEST_F(DocumentCompositionTest, ResizeRoundsHalvesAwayFromZero) {
    AnnotateDocument doc(solid(101, 51, 2), defaults(), pictures());
    ASSERT_TRUE(doc.resize(0.5));
    // Half of 101 × 51 is 50.5 × 25.5, which becomes 51 × 26. The next step starts from those
    // whole pixels: 25.5 × 13 becomes 26 × 13. The scale stays 2, so the picture also gets smaller
    // in points.
    EXPECT_EQ(doc.base().image.size(), QSize(51, 26));
    ASSERT_TRUE(doc.resize(0.5));
    EXPECT_EQ(doc.base().image.size(), QSize(26, 13));
    EXPECT_EQ(doc.base().scale, 2);

    AnnotateDocument tiny(solid(2, 2), defaults(), pictures());
    ASSERT_TRUE(tiny.resize(0.25));
    // A quarter of 2 is 0.5, which rounds up to 1, so the image does not vanish.
    EXPECT_EQ(tiny.base().image.size(), QSize(1, 1));
}

TEST_F(DocumentCompositionTest, ResizePastTheBoundIsRefusedWithAMessage) {
    AnnotateDocument doc(solid(9000, 10), defaults(), pictures());
    QSignalSpy refused(&doc, &AnnotateDocument::editRefused);
    // Doubling would make the image 18000 pixels wide, more than the 16384 allowed for a side. The
    // refusal is reported once and leaves both the base and the undo history untouched.
    EXPECT_FALSE(doc.resize(2));
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused[0][0].toString(), RasterEdits::tooLargeMessage());
    EXPECT_EQ(doc.base().image.size(), QSize(9000, 10));
    EXPECT_FALSE(doc.canUndo());

    // A factor that is not a number or is zero has no usable size and must be turned down as well.
    EXPECT_FALSE(doc.resize(qQNaN()));
    EXPECT_FALSE(doc.resize(0));
    EXPECT_FALSE(RasterEdits::fits(QSize(16384, 16385)));
    // The bound itself still fits; one more row, as above, does not.
    EXPECT_TRUE(RasterEdits::fits(QSize(16384, 16384)));
}

TEST_F(DocumentCompositionTest, EffectImagesAreMadeOnlyWhenAMarkNeedsThem) {
    AnnotateDocument doc(noise(120, 90, 1), defaults(), pictures());
    Annotation blur = rectangleMark();
    blur.tool = AnnotationTool::blur;
    doc.add(blur);
    const AnnotationRenderer::Input input = doc.renderInput();
    EXPECT_FALSE(input.blurred.isNull());
    // Only a blur mark was added, so the pixelated copy is not made.
    EXPECT_TRUE(input.pixelated.isNull());

    // A crop makes the next draw blur the cropped bitmap afresh.
    doc.crop(QRectF(0, 0, 60, 60));
    // The size shows which bitmap was blurred: a copy kept from before the crop would still be 120
    // × 90.
    EXPECT_EQ(doc.renderInput().blurred.size(), QSize(60, 60));
}

TEST(EffectImages, PixelationIsIdenticalAcrossRunsAndUniformPerCell) {
    const ScreenImage base = noise(100, 70, 2); // cells of 24 pixels, anchored bottom-left
    const QImage first = EffectImages::makePixelated(base);
    // Uses a separate instance and a newly built but equal picture, so the match cannot come from
    // a stored result.
    const QImage second = EffectImages().pixelated(noise(100, 70, 2));
    ASSERT_EQ(first.size(), QSize(100, 70));
    EXPECT_EQ(first, second);
    // The bottom row of cells is whole: rows 46…69 form one cell row, 22…45 the next.
    EXPECT_EQ(first.pixel(0, 46), first.pixel(23, 69));
    EXPECT_NE(first.pixel(0, 45), first.pixel(0, 46));
    EXPECT_EQ(first.pixel(24, 22), first.pixel(47, 45));
}

TEST(EffectImages, BlurKeepsAUniformImageUniformToItsEdges) {
    const QImage blurred = EffectImages::makeBlurred(solid(80, 60, 2, QColor(40, 120, 200)));
    ASSERT_EQ(blurred.size(), QSize(80, 60));
    // The corners matter most: a blur that mixed in transparent pixels from outside the image
    // would change the colour or alpha there.
    for (QPoint p : {QPoint(0, 0), QPoint(79, 59), QPoint(40, 30)})
        EXPECT_EQ(blurred.pixel(p), qRgb(40, 120, 200));
    const QImage detail = EffectImages::makeBlurred(noise(80, 60, 1));
    // A filter that returned its input would pass the uniform check, so detail must visibly
    // change.
    EXPECT_NE(detail, noise(80, 60, 1).image);
}
