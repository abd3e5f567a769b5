#include "annotate/document/DropShadow.h"

#include "platform/imaging/ImageFilters.h"

#include <QImage>
#include <QPaintDevice>
#include <algorithm>
#include <cmath>

DropShadow DropShadow::standard(double lineWidth) {
    return {QPointF(0, 1), std::max(0.6 * lineWidth, 2.0), QColor(0, 0, 0, 89)};
}

void DropShadow::paint(QPainter& painter, const QRectF& bounds,
                       const std::function<void(QPainter&)>& draw) const {
    QPaintDevice* device = painter.device();
    if (!device || color.alpha() == 0 || !bounds.isValid())
        return;
    // The blur's reach, and only the part of the shape that can show on the device.
    const double sigma = blur / 2;
    const int margin = int(std::ceil(3 * sigma)) + 2;
    // User space to the device's pixels. A widget's painter also moves everything by the
    // widget's place in its window (the redirection to the window's backing store); that
    // move is left out here, since the shadow is drawn back through the same painter,
    // which applies it once more.
    const QTransform toDevice = painter.combinedTransform();
    const double dpr = device->devicePixelRatioF();
    const QRect deviceArea(0, 0, int(std::ceil(device->width() * dpr)),
                           int(std::ceil(device->height() * dpr)));
    QRect area = toDevice.mapRect(bounds)
                     .toAlignedRect()
                     .adjusted(-margin, -margin, margin, margin)
                     .intersected(deviceArea.adjusted(-margin, -margin, margin, margin));
    // Only the part whose shadow can land inside the clip: a small repaint blurs little.
    if (painter.hasClipping()) {
        const QRect clip = toDevice.mapRect(painter.clipBoundingRect())
                               .toAlignedRect()
                               .translated(-offset.toPoint());
        area = area.intersected(clip.adjusted(-margin - 1, -margin - 1, margin + 1, margin + 1));
    }
    if (area.isEmpty())
        return;

    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull())
        return;
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHints(painter.renderHints());
        p.setTransform(toDevice * QTransform::fromTranslate(-area.x(), -area.y()));
        draw(p);
        // Keep the coverage only, in the shadow's colour.
        p.resetTransform();
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(layer.rect(), color);
    }
    layer = ImageFilters::gaussianBlur(layer, sigma, ImageFilters::Edges::transparent);
    layer.setDevicePixelRatio(dpr);

    painter.save();
    painter.resetTransform();
    painter.drawImage(QPointF(area.x() + offset.x(), area.y() + offset.y()) / dpr, layer);
    painter.restore();
}
