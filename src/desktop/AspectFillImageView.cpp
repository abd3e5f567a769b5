/*
 * Draws one picture so that it covers the whole widget whatever its aspect ratio: setImage stores
 * it and schedules a repaint, and paintEvent lays down black, then draws it where fillRect says.
 */
#include "desktop/AspectFillImageView.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

AspectFillImageView::AspectFillImageView(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags) {
    // Qt skips erasing the background, so paintEvent has to fill the exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void AspectFillImageView::setImage(const QImage& image) {
    image_ = image;
    update();
}

QRectF AspectFillImageView::fillRect(const QSizeF& image, const QRectF& bounds) {
    if (image.width() <= 0 || image.height() <= 0)
        return {};
    // A 100 × 50 picture in 200 × 200 bounds has ratios 2 and 4; 4 wins, giving 400 × 200 centred,
    // from x = -100.
    const double scale = std::max(bounds.width() / image.width(), bounds.height() / image.height());
    QRectF r(0, 0, image.width() * scale, image.height() * scale);
    r.moveCenter(bounds.center());
    return r;
}

void AspectFillImageView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.fillRect(event->rect(), Qt::black);
    if (image_.isNull())
        return;
    // The picture's size in points: a still of a scale-2 screen covers it once.
    const QSizeF size = image_.deviceIndependentSize();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(fillRect(size, QRectF(rect())), image_);
}
