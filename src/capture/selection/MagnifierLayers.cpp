/*
 * Pre-renders the two fixed images of the magnifier lens and keeps them for the life of the
 * process. forRatio() looks the pair up by pixel ratio and builds it on a miss; the constructor
 * paints the shadow and black disc into one image and the grid, centre mark and ring into the
 * other.
 */
#include "capture/selection/MagnifierLayers.h"

#include "design/controls/ControlPainting.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <memory>

namespace {

QColor white(qreal opacity) {
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}

QColor black(qreal opacity) {
    return QColor::fromRgbF(0, 0, 0, float(opacity));
}

QImage blankLayer(qreal ratio) {
    const double side = MagnifierLayers::lensSize + 2 * MagnifierLayers::margin;
    // Rounded up so that the margin is not cut short: 135 + 2 × 24 = 183 points, which at ratio
    // 1.25 is 228.75 and gives 229 pixels.
    QImage image(QSize(qCeil(side * ratio), qCeil(side * ratio)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

const MagnifierLayers& MagnifierLayers::forRatio(qreal devicePixelRatio) {
    static QHash<int, std::shared_ptr<MagnifierLayers>> made;
    const int key = qRound(devicePixelRatio * 100);
    auto& layers = made[key];
    // The pair lives on the heap, so references handed out earlier stay valid when the hash grows.
    if (!layers)
        layers.reset(new MagnifierLayers(devicePixelRatio));
    return *layers;
}

MagnifierLayers::MagnifierLayers(qreal ratio)
    : under_(blankLayer(ratio))
    , over_(blankLayer(ratio)) {
    const QRectF lens(margin, margin, lensSize, lensSize);
    QPainterPath circle;
    circle.addEllipse(lens);
    {
        QPainter p(&under_);
        p.setRenderHint(QPainter::Antialiasing);
        ControlPainting::glow(p, circle, Qt::black, 0.55, 24, QPointF(0, 10));
        p.fillPath(circle, Qt::black);
    }
    QPainter p(&over_);
    p.setRenderHint(QPainter::Antialiasing);
    p.save();
    p.setClipPath(circle);
    QList<QLineF> grid;
    for (int i = 1; i < pixels; ++i) {
        grid << QLineF(lens.left() + zoom * i, lens.top(), lens.left() + zoom * i, lens.bottom());
        grid << QLineF(lens.left(), lens.top() + zoom * i, lens.right(), lens.top() + zoom * i);
    }
    p.setPen(QPen(white(0.10), 1));
    p.drawLines(grid);
    // The centre mark leaves a gap around the middle pixel.
    const QPointF c = lens.center();
    // The mark's end points lie 9 × 0.6 = 5.4 points from the centre, beyond the middle pixel's
    // edge at 4.5.
    const qreal gap = zoom * 0.6;
    const QLineF mark[] = {{c.x(), lens.top(), c.x(), c.y() - gap},
                           {c.x(), c.y() + gap, c.x(), lens.bottom()},
                           {lens.left(), c.y(), c.x() - gap, c.y()},
                           {c.x() + gap, c.y(), lens.right(), c.y()}};
    p.setPen(QPen(black(0.55), 3));
    p.drawLines(mark, 4);
    p.setPen(QPen(white(0.95), 1.2));
    p.drawLines(mark, 4);
    p.restore();
    p.setPen(QPen(white(0.92), 3));
    p.setBrush(Qt::NoBrush);
    // Moved out by half the pen width, so the 3-point ring begins at the lens edge.
    p.drawEllipse(lens.adjusted(-1.5, -1.5, 1.5, 1.5));
}
