#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QString>
#include <optional>

class QPainter;

// What the pixel ruler draws over a frozen still, in the view's points (top-left origin):
// hover guides that run from the pointer's pixel as far as the colour stays within 30 of
// it (sum of the red, green and blue differences), with their lengths, or a dragged box
// with its size over a dimmed screen. Pure drawing: the view keeps the state.
namespace MeasureDrawing {

// The colour of guides, the box and the label backgrounds (sRGB 1.0, 0.18, 0.58).
QColor accent();

// The largest channel-sum difference from the start pixel that still continues a run.
constexpr int kThreshold = 30;

// From pixel (x, y) of `pixels` (ScrollStitcher::pixels format) one step (dx, dy) at a
// time while each pixel stays within kThreshold of the start pixel (alpha ignored): the x
// (dx ≠ 0) or y of the run's last pixel; the start coordinate when its neighbour differs.
int scan(const QImage& pixels, int x, int y, int dx, int dy);

// The hover measurement at a pointer position.
struct Hover {
    QPoint pixel;                         // the pointer's pixel, clamped to the still
    int left = 0, right = 0;              // run ends, pixel columns
    int top = 0, bottom = 0;              // run ends, pixel rows
    double x1 = 0, x2 = 0, hy = 0;        // horizontal guide, points
    double vx = 0, yTop = 0, yBottom = 0; // vertical guide, points
    qint64 width = 0, height = 0;         // lengths in whole points, halves away from zero
};
Hover hover(const QImage& pixels, double scale, QPointF mouse);

// "W × H" (U+00D7 between single blanks).
QString measurement(qint64 width, qint64 height);
// The text of a box: its width and height truncated to whole points.
QString boxText(const QRectF& box);
// The drag box between two points: origin rounded down, far edges rounded up.
QRectF dragBox(QPointF from, QPointF to);
// A drag box is kept when it is at least 2 points wide or high.
bool keepsBox(const QRectF& box);

// The label pill of `text`, centred on `anchor.x()`, its bottom edge at `anchor.y()`.
QRectF labelRect(const QString& text, QPointF anchor);

struct Scene {
    const QImage* still = nullptr; // the screen's still, device pixels
    double scale = 1;
    QSizeF bounds;              // the view, points
    std::optional<Hover> hover; // the guides (no box shown)
    std::optional<QRectF> box;  // the kept or dragged box; hides the guides
};

// Everything the scene draws over the still outside a box's dimming (guides, caps and
// labels, or the box's outline and label), grown by a pixel of anti-aliasing: the part of
// the view a pointer move has to repaint.
QRegion decorations(const Scene& scene);
// Paints the still and the scene inside `dirty`.
void paint(QPainter& painter, const Scene& scene, const QRegion& dirty);

} // namespace MeasureDrawing
