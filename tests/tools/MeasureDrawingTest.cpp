// The pixel ruler's edge search and what it draws, on small synthetic stills.
#include "tools/MeasureDrawing.h"
#include "util/ScrollStitcher.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

QImage still(int width, int height, QRgb fill = qRgb(255, 255, 255)) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

TEST(MeasureDrawingTest, ARunEndsAtTheFirstPixelMoreThan30Away) {
    // Row 0: grey, the start pixel, the neighbour, then black, which ends every run.
    const struct {
        QRgb neighbour;
        int right; // last pixel of the run
    } table[] = {
        {qRgb(110, 110, 110), 2}, // 10 + 10 + 10 = 30 continues
        {qRgb(111, 110, 110), 1}, // 31 ends the run
        {qRgb(90, 100, 100), 2},  // differences count either way
    };
    for (const auto& row : table) {
        QImage image = still(4, 1, qRgb(100, 100, 100));
        image.setPixel(2, 0, row.neighbour);
        image.setPixel(3, 0, qRgb(0, 0, 0));
        const QImage pixels = ScrollStitcher::pixels(image);
        EXPECT_EQ(MeasureDrawing::scan(pixels, 1, 0, 1, 0), row.right) << row.right;
        EXPECT_EQ(MeasureDrawing::scan(pixels, 1, 0, -1, 0), 0);
    }
    // A neighbour that already differs: the start coordinate itself.
    QImage image = still(3, 3, qRgb(0, 0, 0));
    image.setPixel(1, 1, qRgb(255, 255, 255));
    const QImage pixels = ScrollStitcher::pixels(image);
    for (const auto& [dx, dy] :
         {std::pair(-1, 0), std::pair(1, 0), std::pair(0, -1), std::pair(0, 1)})
        EXPECT_EQ(MeasureDrawing::scan(pixels, 1, 1, dx, dy), 1);
}

TEST(MeasureDrawingTest, AGradientIsComparedWithThePixelUnderThePointer) {
    // Each column is 4 greys (12 in the sum) brighter than the last: neighbours always
    // differ by 12, but the run ends where the change from the start passes 30.
    QImage image(20, 1, QImage::Format_RGB32);
    for (int x = 0; x < 20; ++x)
        image.setPixel(x, 0, qRgb(4 * x, 4 * x, 4 * x));
    const QImage pixels = ScrollStitcher::pixels(image);
    EXPECT_EQ(MeasureDrawing::scan(pixels, 10, 0, 1, 0), 12); // 24 continues, 36 ends
    EXPECT_EQ(MeasureDrawing::scan(pixels, 10, 0, -1, 0), 8);
}

TEST(MeasureDrawingTest, HoverMeasuresInPoints) {
    // A uniform screen: the guides reach its edges, labelled in points.
    const QImage uniform = ScrollStitcher::pixels(still(400, 300));
    const auto whole = MeasureDrawing::hover(uniform, 2.0, {37.2, 80.9});
    EXPECT_EQ(whole.width, 200);
    EXPECT_EQ(whole.height, 150);
    EXPECT_EQ(whole.pixel, QPoint(74, 161));
    EXPECT_DOUBLE_EQ(whole.vx, 74 / 2.0 + 0.25);

    // At scale 2 a run of one pixel is half a point, labelled 1 (halves away from zero).
    QImage dot = still(10, 10, qRgb(0, 0, 0));
    dot.setPixel(5, 5, qRgb(255, 255, 255));
    const auto one = MeasureDrawing::hover(ScrollStitcher::pixels(dot), 2.0, {2.6, 2.6});
    EXPECT_EQ(one.pixel, QPoint(5, 5));
    EXPECT_DOUBLE_EQ(one.x2 - one.x1, 0.5);
    EXPECT_EQ(one.width, 1);
    EXPECT_EQ(one.height, 1);

    // The pointer outside the still is kept on its last pixel.
    const auto edge = MeasureDrawing::hover(uniform, 1.0, {1000, -5});
    EXPECT_EQ(edge.pixel, QPoint(399, 0));
}

TEST(MeasureDrawingTest, DragBoxes) {
    const struct {
        QPointF from, to;
        QRectF box;
        bool kept;
        const char* text;
    } table[] = {
        {{10, 10}, {11, 11}, {10, 10, 1, 1}, false, "1 \u00D7 1"},
        {{10, 50}, {11, 10}, {10, 10, 1, 40}, true, "1 \u00D7 40"},
        {{10.5, 10.5}, {130.2, 58.7}, {10, 10, 121, 49}, true, "121 \u00D7 49"},
        {{5, 5}, {5, 7}, {5, 5, 0, 2}, true, "0 \u00D7 2"},
    };
    for (const auto& row : table) {
        const QRectF box = MeasureDrawing::dragBox(row.from, row.to);
        EXPECT_EQ(box, row.box);
        EXPECT_EQ(MeasureDrawing::keepsBox(box), row.kept);
        EXPECT_EQ(MeasureDrawing::boxText(box), QString::fromUtf8(row.text));
    }
}

// What the ruler paints: the guides through the pointer's pixel in the accent colour, the
// labels above and beside them, only inside the dirty region; a box dims the rest.
TEST(MeasureDrawingTest, PaintsGuidesLabelsAndTheBox) {
    QImage screen = still(300, 200);
    for (int y = 60; y < 108; ++y)
        for (int x = 100; x < 220; ++x)
            screen.setPixel(x, y, qRgb(0, 0, 0));
    const QImage pixels = ScrollStitcher::pixels(screen);
    MeasureDrawing::Scene scene;
    scene.still = &screen;
    scene.bounds = QSizeF(300, 200);
    scene.hover = MeasureDrawing::hover(pixels, 1.0, {150, 80});
    EXPECT_EQ(MeasureDrawing::measurement(scene.hover->width, scene.hover->height),
              QString::fromUtf8("120 \u00D7 48"));

    QImage canvas(300, 200, QImage::Format_RGB32);
    canvas.fill(Qt::green);
    {
        QPainter p(&canvas);
        MeasureDrawing::paint(p, scene, QRegion(0, 0, 300, 200));
    }
    const QColor accent = MeasureDrawing::accent();
    const auto near = [&](QPoint at, const QColor& want) {
        const QColor got = canvas.pixelColor(at);
        return std::abs(got.red() - want.red()) + std::abs(got.green() - want.green()) +
                   std::abs(got.blue() - want.blue()) <
               60;
    };
    EXPECT_TRUE(near({130, 80}, accent)) << "horizontal guide";
    EXPECT_TRUE(near({150, 100}, accent)) << "vertical guide";
    EXPECT_TRUE(near({10, 10}, Qt::white)) << "the still elsewhere";
    const QRectF widthPill = MeasureDrawing::labelRect("120", {160, 72.5});
    EXPECT_LT(widthPill.bottom(), 80) << "the width label sits above the guide";
    EXPECT_TRUE(
        near(widthPill.toAlignedRect().topLeft() + QPoint(2, widthPill.height() / 2), accent));

    // Only the dirty part is painted.
    canvas.fill(Qt::green);
    {
        QPainter p(&canvas);
        MeasureDrawing::paint(p, scene, QRegion(0, 0, 20, 20));
    }
    EXPECT_EQ(canvas.pixelColor(30, 30), QColor(Qt::green));
    EXPECT_EQ(canvas.pixelColor(5, 5), QColor(Qt::white));

    // A box: outline in the accent colour, everything outside it dimmed, no guides.
    scene.box = QRectF(20, 20, 50, 30);
    canvas.fill(Qt::green);
    {
        QPainter p(&canvas);
        MeasureDrawing::paint(p, scene, QRegion(0, 0, 300, 200));
    }
    EXPECT_TRUE(near({20, 35}, accent));
    EXPECT_EQ(canvas.pixelColor(40, 30), QColor(Qt::white)) << "inside the box";
    EXPECT_TRUE(near({280, 190}, QColor(191, 191, 191))) << "dimmed";
    EXPECT_TRUE(near({130, 80}, QColor(0, 0, 0))) << "no guide while a box shows";
    EXPECT_TRUE(MeasureDrawing::decorations(scene).contains(QPoint(45, 60)))
        << "the label below the box";
}

} // namespace
