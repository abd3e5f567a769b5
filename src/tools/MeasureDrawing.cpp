/*
 * Measures runs of similar colour and drag boxes on a still, and paints the result. Pixels of the
 * still and points of the view differ by the scale: hover() multiplies the pointer position by it
 * to find a pixel, scans four ways from there and divides the run ends back into points.
 * decorations() and paint() take the same Scene and share the label rectangle helpers, so a change
 * to what one draws needs a matching change in the region the other returns.
 */
#include "tools/MeasureDrawing.h"

#include "design/DS.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace MeasureDrawing {

namespace {
constexpr double kCap = 5;    // half the length of a guide's end caps
constexpr double kDim = 0.25; // black over everything but the box

// Built on the first call and then shared, so labelRect() measures with the very font that label()
// draws with.
QFont labelFont() {
    static const QFont font = DS::monospacedFont(11, QFont::DemiBold);
    return font;
}

// Assumes four bytes per pixel and checks no bounds; callers keep x and y inside the image.
inline const uchar* pixelAt(const QImage& pixels, int x, int y) {
    return pixels.constScanLine(y) + 4 * x;
}

// Bytes are B, G, R, A.
inline int difference(const uchar* a, const uchar* b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// The rectangles of one guide (line and caps), grown for anti-aliasing.
QRectF horizontalGuide(const Hover& h) {
    return QRectF(h.x1 - 2, h.hy - kCap - 2, h.x2 - h.x1 + 4, 2 * kCap + 4);
}
QRectF verticalGuide(const Hover& h) {
    return QRectF(h.vx - kCap - 2, h.yTop - 2, 2 * kCap + 4, h.yBottom - h.yTop + 4);
}
QRectF widthLabel(const Hover& h) {
    return labelRect(QString::number(h.width), QPointF((h.x1 + h.x2) / 2, h.hy - 8));
}
QRectF heightLabel(const Hover& h) {
    return labelRect(QString::number(h.height), QPointF(h.vx + 22, (h.yTop + h.yBottom) / 2 + 8));
}
QRectF boxLabel(const QRectF& box) {
    return labelRect(boxText(box), QPointF(box.center().x(), box.bottom() + 16));
}

// Leaves its pen, brush and font set on the painter; paint() undoes them with its final restore().
void label(QPainter& p, const QString& text, const QRectF& pill) {
    p.setPen(Qt::NoPen);
    p.setBrush(accent());
    p.drawRoundedRect(pill, 4, 4);
    p.setPen(Qt::white);
    p.setFont(labelFont());
    p.drawText(pill, Qt::AlignCenter, text);
}

// toAlignedRect() rounds outward to whole points, then one more point is added on each side.
QRegion grown(const QRectF& r) {
    return QRegion(r.toAlignedRect().adjusted(-1, -1, 1, 1));
}
} // namespace

QColor accent() {
    return QColor::fromRgbF(1.0f, 0.18f, 0.58f);
}

// The start pixel must lie inside the image, and dx and dy must not both be 0, or the loop would
// never end. Each pixel is compared with the start pixel and not with its neighbour, so a slow
// gradient also ends the run once it has drifted far enough.
int scan(const QImage& pixels, int x, int y, int dx, int dy) {
    const int width = pixels.width();
    const int height = pixels.height();
    const uchar* reference = pixelAt(pixels, x, y);
    for (;;) {
        const int nx = x + dx;
        const int ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= width || ny >= height)
            break;
        if (difference(pixelAt(pixels, nx, ny), reference) > kThreshold)
            break;
        x = nx;
        y = ny;
    }
    return dx != 0 ? x : y;
}

// At scale 2 a pointer at x 10.3 falls on pixel 20. If the run spans columns 10 to 29, the guide
// goes from 5 to 15 points and the width is 10.
Hover hover(const QImage& pixels, double scale, QPointF mouse) {
    Hover h;
    const int w = pixels.width();
    const int hgt = pixels.height();
    // Truncated toward zero, then kept on the still.
    const int px = std::clamp(int(mouse.x() * scale), 0, std::max(w - 1, 0));
    // The inner max keeps the upper bound at 0 or more for an empty still, as clamp needs bounds
    // in order.
    const int py = std::clamp(int(mouse.y() * scale), 0, std::max(hgt - 1, 0));
    h.pixel = QPoint(px, py);
    // An empty still has no pixel to scan from, so the lengths stay 0.
    if (w <= 0 || hgt <= 0)
        return h;
    h.left = scan(pixels, px, py, -1, 0);
    h.right = scan(pixels, px, py, 1, 0);
    h.top = scan(pixels, px, py, 0, -1);
    h.bottom = scan(pixels, px, py, 0, 1);
    h.x1 = h.left / scale;
    // The last pixel belongs to the run, so the guide ends at that pixel's far edge.
    h.x2 = (h.right + 1) / scale;
    // Through the middle of the pointer's pixel.
    h.hy = py / scale + 0.5 / scale;
    h.vx = px / scale + 0.5 / scale;
    h.yTop = h.top / scale;
    h.yBottom = (h.bottom + 1) / scale;
    h.width = qint64(std::round(h.x2 - h.x1));
    h.height = qint64(std::round(h.yBottom - h.yTop));
    return h;
}

QString measurement(qint64 width, qint64 height) {
    return QStringLiteral("%1 \u00D7 %2").arg(width).arg(height);
}

// Boxes from dragBox() have whole sides, so the truncation takes nothing from them.
QString boxText(const QRectF& box) {
    return measurement(qint64(box.width()), qint64(box.height()));
}

// Works for a drag in any direction: from (10.7, 5.2) to (3.4, 8.1) gives the origin (3, 5) and
// the size 8 × 4.
QRectF dragBox(QPointF from, QPointF to) {
    const double left = std::floor(std::min(from.x(), to.x()));
    const double top = std::floor(std::min(from.y(), to.y()));
    const double right = std::ceil(std::max(from.x(), to.x()));
    const double bottom = std::ceil(std::max(from.y(), to.y()));
    return QRectF(left, top, right - left, bottom - top);
}

bool keepsBox(const QRectF& box) {
    return box.width() >= 2 || box.height() >= 2;
}

// Adds 6 points on each side and 4 to the height. Text 30 wide and 14 high at the anchor (100, 50)
// gives a pill from (79, 32), 42 by 18.
QRectF labelRect(const QString& text, QPointF anchor) {
    const QFontMetricsF metrics(labelFont());
    const double tw = metrics.horizontalAdvance(text);
    const double th = metrics.height();
    return QRectF(anchor.x() - tw / 2 - 6, anchor.y() - (th + 4), tw + 12, th + 4);
}

QRegion decorations(const Scene& scene) {
    QRegion region;
    if (scene.box) {
        // Takes in the whole inside of the box, not just its outline.
        region += grown(scene.box->adjusted(-1, -1, 1, 1));
        region += grown(boxLabel(*scene.box));
    } else if (scene.hover) {
        const Hover& h = *scene.hover;
        region += grown(horizontalGuide(h));
        region += grown(verticalGuide(h));
        region += grown(widthLabel(h));
        region += grown(heightLabel(h));
    }
    return region;
}

void paint(QPainter& p, const Scene& scene, const QRegion& dirty) {
    p.save();
    p.setClipRegion(dirty);
    if (scene.still && !scene.still->isNull()) {
        // Only the dirty part of the (possibly 5K) still is copied.
        const double s = scene.scale > 0 ? scene.scale : 1;
        // The view's rectangles are in points, so each is scaled to find its source pixels in the
        // still.
        for (const QRect& r : dirty) {
            const QRectF source(r.x() * s, r.y() * s, r.width() * s, r.height() * s);
            p.drawImage(QRectF(r), *scene.still, source);
        }
    } else {
        p.fillRect(QRectF(QPointF(0, 0), scene.bounds), Qt::black);
    }
    p.setRenderHint(QPainter::Antialiasing);
    if (scene.box) {
        const QRectF box = *scene.box;
        QPainterPath dim;
        // With the odd-even rule the box, covered by both rectangles, stays unfilled and so keeps
        // its full brightness.
        dim.setFillRule(Qt::OddEvenFill);
        dim.addRect(QRectF(QPointF(0, 0), scene.bounds));
        dim.addRect(box);
        p.fillPath(dim, QColor(0, 0, 0, int(std::round(kDim * 255))));
        p.setPen(QPen(accent(), 1));
        p.setBrush(Qt::NoBrush);
        // Half a point inward keeps the 1-point pen within the box's edges.
        p.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
        label(p, boxText(box), boxLabel(box));
    } else if (scene.hover) {
        const Hover& h = *scene.hover;
        QPainterPath path;
        path.moveTo(h.x1, h.hy);
        path.lineTo(h.x2, h.hy);
        path.moveTo(h.vx, h.yTop);
        path.lineTo(h.vx, h.yBottom);
        for (double x : {h.x1, h.x2}) {
            path.moveTo(x, h.hy - kCap);
            path.lineTo(x, h.hy + kCap);
        }
        for (double y : {h.yTop, h.yBottom}) {
            path.moveTo(h.vx - kCap, y);
            path.lineTo(h.vx + kCap, y);
        }
        p.strokePath(path, QPen(accent(), 1));
        label(p, QString::number(h.width), widthLabel(h));
        label(p, QString::number(h.height), heightLabel(h));
    }
    p.restore();
}

} // namespace MeasureDrawing
