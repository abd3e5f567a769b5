// What the selection overlay paints: the veil, the labels and where they go.
#include "capture/selection/SelectionDrawing.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A still with a different colour in every 10-pixel cell.
QImage patternStill(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x / 10 * 37) % 256, (y / 10 * 53) % 256, (x + y) % 256));
    return image;
}

// The veil's formula: each channel is 45 % of the still plus 55 % of (6, 7, 10).
QRgb veiled(QRgb c) {
    const auto mix = [](int channel, double veil) {
        return int(std::lround(channel * 0.45 + veil * 255 * 0.55));
    };
    return qRgb(mix(qRed(c), 0.024), mix(qGreen(c), 0.027), mix(qBlue(c), 0.04));
}

bool near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 1 && std::abs(qGreen(a) - qGreen(b)) <= 1 &&
           std::abs(qBlue(a) - qBlue(b)) <= 1;
}

TEST(SelectionDrawingTest, OutsideTheSelectionIsTheStillDimmedInsideItIsTheStill) {
    const QSize size(800, 600);
    const ScreenImage still{patternStill(size), 1.0};
    SelectionScene scene;
    scene.bounds = size;
    scene.snapshot = &still;
    scene.paintsStill = true;
    scene.selection = QRectF(100, 200, 640, 300);
    scene.showCrosshair = false;

    QImage out(size, QImage::Format_RGB32);
    out.fill(Qt::magenta);
    const QImage dimmed = SelectionDrawing::dimmed(still.image);
    QPainter painter(&out);
    SelectionDrawing::paint(painter, scene, QRegion(QRect(QPoint(), size)), &dimmed);
    painter.end();

    for (const QPoint p : {QPoint(5, 5), QPoint(790, 590), QPoint(50, 400), QPoint(760, 300)})
        EXPECT_TRUE(near(out.pixel(p), veiled(still.image.pixel(p))))
            << p.x() << "," << p.y() << " " << std::hex << out.pixel(p);
    for (const QPoint p : {QPoint(300, 300), QPoint(120, 480), QPoint(700, 400)})
        EXPECT_EQ(out.pixel(p), still.image.pixel(p)) << p.x() << "," << p.y();

    // Repainting a region repaints it exactly the same.
    QImage again = out.copy();
    again.fill(Qt::magenta);
    QPainter partial(&again);
    const QRegion band = QRegion(QRect(80, 180, 200, 60));
    SelectionDrawing::paint(partial, scene, band, &dimmed);
    partial.end();
    for (const QRect& r : band)
        EXPECT_EQ(again.copy(r), out.copy(r));

    // Before the dimmed copy exists the veil is laid over the still as it is painted: the
    // same pixels, so the copy can arrive later without a repaint.
    QImage laid = out.copy();
    laid.fill(Qt::magenta);
    QPainter withoutCopy(&laid);
    SelectionDrawing::paint(withoutCopy, scene, QRegion(QRect(QPoint(), size)), nullptr);
    withoutCopy.end();
    EXPECT_EQ(laid, out);

    // When the device already holds the still, only the veil and the decorations are
    // drawn over it: the same pixels again, with and without the dimmed copy.
    SelectionScene inPlace = scene;
    inPlace.stillInPlace = true;
    for (const QImage* copy : {&dimmed, static_cast<const QImage*>(nullptr)}) {
        QImage primed = still.image.copy();
        QPainter overStill(&primed);
        SelectionDrawing::paint(overStill, inPlace, QRegion(QRect(QPoint(), size)), copy);
        overStill.end();
        EXPECT_EQ(primed, out) << (copy ? "with" : "without") << " the dimmed copy";
    }
}

TEST(SelectionDrawingTest, NoSelectionNoVeil) {
    const QSize size(400, 300);
    const ScreenImage still{patternStill(size), 1.0};
    SelectionScene scene;
    scene.bounds = size;
    scene.snapshot = &still;
    scene.paintsStill = true;
    QImage out(size, QImage::Format_RGB32);
    QPainter painter(&out);
    SelectionDrawing::paint(painter, scene, QRegion(QRect(QPoint(), size)), nullptr);
    painter.end();
    EXPECT_EQ(out, still.image);
}

TEST(SelectionDrawingTest, LabelTexts) {
    const auto join = [](const std::pair<QString, QString>& p) { return p.first + p.second; };
    EXPECT_EQ(join(SelectionDrawing::sizeLabel({640, 480})), QString::fromUtf8("640 × 480 pt"));
    EXPECT_EQ(join(SelectionDrawing::sizeLabel({10.4, 20.5})), QString::fromUtf8("10 × 21 pt"));
    EXPECT_EQ(SelectionDrawing::coordinatesLabel({0, 0}), "0, 0");
    EXPECT_EQ(SelectionDrawing::coordinatesLabel({812.9, 344.2}), "812, 344");
    WindowInfo window{1, 2, "", "", QRectF(10, 10, 1280.7, 800.2)};
    EXPECT_EQ(join(SelectionDrawing::windowLabel(window)), QString::fromUtf8("Window  1280 × 800"));
    window.ownerName = "Editor";
    EXPECT_EQ(SelectionDrawing::windowLabel(window).first, "Editor");
}

TEST(SelectionDrawingTest, SizeLabelSitsAboveOrInsideAndStaysOnScreen) {
    const QSizeF screen(1440, 900);
    // Above the area: its bottom 8 points over the top edge.
    EXPECT_EQ(SelectionDrawing::sizeLabelPill({100, 300, 200, 100}, 80, screen),
              QRectF(100, 266, 100, 26));
    // Touching the top: inside, its bottom 34 points under the top edge.
    EXPECT_EQ(SelectionDrawing::sizeLabelPill({100, 0, 200, 100}, 80, screen),
              QRectF(100, 8, 100, 26));
    // At the far right: pushed left, 4 points inside.
    EXPECT_EQ(SelectionDrawing::sizeLabelPill({1400, 300, 40, 40}, 80, screen),
              QRectF(1336, 266, 100, 26));
}

TEST(SelectionDrawingTest, MagnifierLensFlipsNearTheRightAndBottomEdges) {
    const QSizeF screen(1440, 900);
    EXPECT_EQ(SelectionDrawing::magnifierLens({100, 100}, screen), QRectF(124, 124, 135, 135));
    EXPECT_EQ(SelectionDrawing::magnifierLens({1400, 880}, screen), QRectF(1241, 721, 135, 135));
}

TEST(SelectionDrawingTest, MagnifierShowsStillPixelsNinePointsEach) {
    const QSize size(400, 300);
    QImage pixels(size, QImage::Format_RGB32);
    pixels.fill(Qt::black);
    pixels.setPixel(100, 100, qRgb(255, 0, 0)); // the pixel under the pointer
    pixels.setPixel(101, 100, qRgb(0, 255, 0));
    const ScreenImage still{pixels, 1.0};
    SelectionScene scene;
    scene.bounds = size;
    scene.snapshot = &still;
    scene.paintsStill = true;
    scene.showMagnifier = true;
    scene.showCrosshair = false;
    scene.mouse = QPointF(100, 100);
    QImage out(size, QImage::Format_RGB32);
    QPainter painter(&out);
    SelectionDrawing::paint(painter, scene, QRegion(QRect(QPoint(), size)), nullptr);
    painter.end();
    const QRectF lens = SelectionDrawing::magnifierLens(*scene.mouse, scene.bounds);
    // The middle block is the red pixel, the block right of it green (read clear of the
    // grid and the centre mark).
    const QPoint middle = (lens.topLeft() + QPointF(7 * 9 + 2, 7 * 9 + 1)).toPoint();
    EXPECT_EQ(out.pixel(middle), qRgb(255, 0, 0));
    EXPECT_EQ(out.pixel(middle + QPoint(10, 0)), qRgb(0, 255, 0));
}

TEST(SelectionDrawingTest, DecorationsCoverPointerLabelsAndTheSelectionEdgeOnly) {
    SelectionScene scene;
    scene.bounds = QSizeF(3840, 2160);
    scene.mouse = QPointF(1000, 1000);
    scene.showCrosshair = true;
    const QRegion pointer = SelectionDrawing::decorations(scene);
    EXPECT_TRUE(pointer.contains(QPoint(1000, 5)));    // crosshair line
    EXPECT_TRUE(pointer.contains(QPoint(1030, 1025))); // coordinates label
    EXPECT_FALSE(pointer.contains(QPoint(500, 500)));

    scene.selection = QRectF(500, 500, 1000, 800);
    const QRegion selected = SelectionDrawing::decorations(scene);
    EXPECT_TRUE(selected.contains(QPoint(500, 900)));   // border
    EXPECT_FALSE(selected.contains(QPoint(1000, 900))); // the inside stays
    EXPECT_FALSE(selected.contains(QPoint(1000, 5)));   // no crosshair with a selection
    // A pointer move over a big selection repaints a small part of a 4K screen.
    qint64 area = 0;
    for (const QRect& r : selected)
        area += qint64(r.width()) * r.height();
    EXPECT_LT(area, 3840 * 2160 / 20);
}

} // namespace
