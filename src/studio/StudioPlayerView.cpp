/*
 * Paints the player's current frame on black, letterboxed, and tells the player how many pixels to
 * draw. A resize or status change goes through updateTargetSize() to the player, while a new frame
 * only schedules a repaint. Both paths take their rectangle from pictureRect(), so the size asked
 * for matches the place painted.
 */
#include "studio/StudioPlayerView.h"

#include "studio/StudioPlayer.h"
#include "studio/StudioRenderer.h"

#include <QPainter>
#include <cmath>

StudioPlayerView::StudioPlayerView(StudioPlayer& player, QWidget* parent)
    : QWidget(parent)
    , player_(player) {
    // paintEvent() must cover the whole widget, because Qt no longer clears the background before
    // it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(160, 90);
    connect(&player_, &StudioPlayer::frameChanged, this, qOverload<>(&QWidget::update));
    // A new item may bring another canvas.
    connect(&player_, &StudioPlayer::statusChanged, this, [this] {
        updateTargetSize();
        update();
    });
}

QRect StudioPlayerView::pictureRect() const {
    const auto& plan = player_.item();
    QSizeF canvas = plan ? QSizeF(plan->canvas) : QSizeF();
    if (canvas.isEmpty() && !player_.frame().isNull())
        canvas = player_.frame().deviceIndependentSize();
    if (canvas.isEmpty())
        return {};
    // An 800 × 600 view with a 1920 × 1080 canvas gives 800 × 450, with its corner at (0, 75).
    const QSizeF fitted = canvas.scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QPointF corner((width() - fitted.width()) / 2, (height() - fitted.height()) / 2);
    // toAlignedRect() rounds outwards, so the result is cut back to the view.
    return QRectF(corner, fitted).toAlignedRect() & rect();
}

void StudioPlayerView::updateTargetSize() {
    const QRect picture = pictureRect();
    if (picture.isEmpty())
        return;
    const qreal dpr = devicePixelRatioF();
    player_.setTargetSize(
        QSize(int(std::lround(picture.width() * dpr)), int(std::lround(picture.height() * dpr))));
}

void StudioPlayerView::resizeEvent(QResizeEvent*) {
    updateTargetSize();
}

void StudioPlayerView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const QImage& frame = player_.frame();
    if (frame.isNull())
        return;
    const QRect picture = pictureRect();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(picture, frame);
}
