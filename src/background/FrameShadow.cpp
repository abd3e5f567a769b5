#include "background/FrameShadow.h"

#include "platform/imaging/ImageFilters.h"

#include <QPainterPath>
#include <QRegion>
#include <algorithm>
#include <cmath>

namespace {

// The largest whole-pixel rectangle inside `r`.
QRect inside(const QRectF& r) {
    const int left = int(std::ceil(r.left())), top = int(std::ceil(r.top()));
    const int right = int(std::floor(r.right())), bottom = int(std::floor(r.bottom()));
    return right > left && bottom > top ? QRect(left, top, right - left, bottom - top) : QRect();
}

} // namespace

void FrameShadow::paint(QPainter& painter, const QRectF& frame, double radius) const {
    if (color.alpha() == 0 || !frame.isValid() || !(blur > 0))
        return;
    // User space to the device's pixels, leaving out a widget's place in its window: the
    // painter adds that itself when the shadow is drawn back.
    const QTransform toDevice = painter.combinedTransform();
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    // Frames are axis-aligned in every view that draws them; a turned painter gets the
    // rectangle around the turned frame.
    const QRectF device = toDevice.mapRect(frame);
    const double scale = std::sqrt(std::abs(toDevice.determinant()));
    const double deviceRadius = radius * scale;
    const double sigma = blur / 2;
    const int margin = int(std::ceil(3 * sigma)) + 2;
    // Blurred at a reduced size where the blur is about 4 pixels wide: nothing that the blur
    // keeps is lost.
    const int shrink = std::max(1, int(sigma / 4));
    const QRectF area = device.adjusted(-margin, -margin, margin, margin);
    const QSize small(int(std::ceil(area.width() / shrink)),
                      int(std::ceil(area.height() / shrink)));
    if (small.isEmpty() || qint64(small.width()) * small.height() > (qint64(1) << 26))
        return;
    QImage layer(small, QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull())
        return;
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(1.0 / shrink, 1.0 / shrink);
        p.translate(-area.topLeft());
        QPainterPath shape;
        shape.addRoundedRect(device, deviceRadius, deviceRadius);
        p.fillPath(shape, color);
    }
    layer = ImageFilters::gaussianBlur(layer, sigma / shrink, ImageFilters::Edges::transparent);

    // Skip what the frame will cover: its inside away from the rounded corners.
    const QRectF hidden = device.adjusted(deviceRadius + 1, 1, -deviceRadius - 1, -1);
    const QRectF hiddenTall = device.adjusted(1, deviceRadius + 1, -1, -deviceRadius - 1);
    const QRectF target = area.translated(offset);
    QRegion band(target.toAlignedRect());
    band -= QRegion(inside(hidden));
    band -= QRegion(inside(hiddenTall));

    painter.save();
    // Device pixels: the painter scales user space by the device's pixel ratio.
    painter.setTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
    painter.setClipRegion(band, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(target.topLeft(), QSizeF(small) * shrink), layer);
    painter.restore();
}
