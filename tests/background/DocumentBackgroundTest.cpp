/*
 * Checks how a document is composed onto a background, through AnnotateDocument's public calls.
 * Each test builds a document over a painted base image, sets a BackgroundStyle and then reads the
 * layout from composition() or the pixels from flattened(). Layout sizes are in points, while
 * flattened images are in pixels at the base's own scale. The expected numbers follow from the
 * base size plus the padding on both sides.
 */
#include "annotate/document/AnnotateDocument.h"
#include "background/BackgroundRenderer.h"
#include "support/TestDocumentServices.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

ScreenImage solid(int w, int h, double scale, const QColor& color) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return ScreenImage{image, scale};
}

Annotation box(QPointF from, QPointF to) {
    Annotation a;
    a.tool = AnnotationTool::filledRectangle;
    a.start = from;
    a.end = to;
    a.color = Qt::black;
    a.lineWidth = 4;
    return a;
}

} // namespace

TEST(DocumentBackground, FlattensTheCanvasAtTheBaseScale) {
    // Declared before the document, which is handed its defaults and pictures, so it is destroyed
    // after it.
    TestDocumentServices own;
    AnnotateDocument doc(solid(1000, 600, 2, Qt::white), *own.defaults, own.pictures);
    EXPECT_FALSE(doc.composition());
    BackgroundStyle style;
    style.padding = 60; // 500 × 300 points + 2 × 60
    doc.setBackground(style);
    ASSERT_TRUE(doc.composition());
    EXPECT_EQ(doc.composition()->canvasSize, QSizeF(620, 420));
    const ScreenImage flat = doc.flattened();
    EXPECT_EQ(flat.scale, 2);
    EXPECT_EQ(flat.image.size(), QSize(1240, 840));
}

TEST(DocumentBackground, MarksAreCutAtTheFrameOnlyWhenTheStyleClips) {
    TestDocumentServices own;
    AnnotateDocument doc(solid(200, 100, 1, Qt::white), *own.defaults, own.pictures);
    BackgroundStyle style;
    style.fill = BackgroundStyle::Fill::color("#00FF00");
    style.shadow = 0;
    style.cornerRadius = 30;
    doc.setBackground(style);
    // A mark over the whole base and beyond it.
    doc.add(box(QPointF(-40, -40), QPointF(240, 140)));
    // The canvas is 128 larger than the base each way, so the base starts at (64, 64) and the
    // uncut mark would start at (24, 24). Pixel (40, 40) therefore lies under the mark but outside
    // the frame, and (65, 65) lies in the corner that the radius of 30 removes.
    const QImage clipped = doc.flattened().image;
    EXPECT_EQ(clipped.size(), QSize(328, 228));
    EXPECT_EQ(clipped.pixelColor(100, 100), QColor(Qt::black));
    EXPECT_EQ(clipped.pixelColor(40, 40), QColor(Qt::green)); // outside the frame
    EXPECT_EQ(clipped.pixelColor(65, 65), QColor(Qt::green)); // the rounded corner

    style.clipContent = false;
    doc.setBackground(style);
    const QImage open = doc.flattened().image;
    EXPECT_EQ(open.pixelColor(40, 40), QColor(Qt::green)); // still cut at the source rect
    EXPECT_EQ(open.pixelColor(65, 65), QColor(Qt::black)); // but square corners
}

TEST(DocumentBackground, CanvasDrawingMatchesTheFlattenedImage) {
    TestDocumentServices own;
    AnnotateDocument doc(solid(120, 80, 1, QColor(250, 250, 250)), *own.defaults, own.pictures);
    doc.add(box(QPointF(10, 10), QPointF(50, 40)));
    BackgroundStyle style;
    style.fill = BackgroundStyle::Fill::preset(3);
    doc.setBackground(style);
    const QImage flat = doc.flattened().image;
    QImage drawn(flat.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so pixels the drawing leaves alone would otherwise
    // compare as noise.
    drawn.fill(Qt::transparent);
    QPainter p(&drawn);
    doc.drawComposition(p);
    p.end();
    EXPECT_EQ(drawn, flat);
}

TEST(DocumentBackground, AutoBalanceUsesTheBaseAndItsEdgeColour) {
    ScreenImage base = solid(400, 300, 1, QColor(240, 240, 244));
    // The temporary painter ends with this statement, before the document takes the image. The
    // content leaves uneven margins, 10 on the left and 50 on the right, so the source rect shows
    // whether they were trimmed.
    QPainter(&base.image).fillRect(QRect(10, 20, 340, 260), QColor(30, 90, 200));
    TestDocumentServices own;
    AnnotateDocument doc(base, *own.defaults, own.pictures);
    BackgroundStyle style;
    style.autoBalance = true;
    doc.setBackground(style);
    const auto layout = doc.composition();
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->sourceRect, QRectF(10, 20, 340, 260));
    EXPECT_EQ(layout->canvasSize, QSizeF(518, 438));
    EXPECT_EQ(doc.flattened().image.size(), QSize(518, 438));
}
