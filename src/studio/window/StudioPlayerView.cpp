/*
 * Paints the player's current frame, or the placeholder before there is one, and reports the
 * picture's size back to the player. A resize or a status change works out the picture rectangle
 * and sends its size in device pixels; painting fits the frame into the same rectangle. A new
 * frame only schedules a repaint.
 */
#include "studio/window/StudioPlayerView.h"

#include "studio/render/StudioRenderer.h"
#include "studio/window/StudioPlayer.h"

#include <QPainter>
#include <cmath>

StudioPlayerView::StudioPlayerView(StudioPlayer& player, QWidget* parent)
    : QWidget(parent)
    , player_(player) {
    // Qt no longer erases the view before painting, so paintEvent must cover every pixel; its
    // black fill does that first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(160, 90);
    connect(&player_, &StudioPlayer::frameChanged, this, [this] {
        // The placeholder is done with once the player shows a frame.
        if (!player_.frame().isNull())
            placeholder_ = QImage();
        update();
    });
    // A new item may bring another canvas.
    connect(&player_, &StudioPlayer::statusChanged, this, [this] {
        updateTargetSize();
        update();
    });
}

void StudioPlayerView::setPlaceholder(const QImage& image) {
    placeholder_ = image;
    update();
}

QRect StudioPlayerView::pictureRect() const {
    const auto& plan = player_.item();
    QSizeF canvas = plan ? QSizeF(plan->canvas) : QSizeF();
    if (canvas.isEmpty() && !player_.frame().isNull())
        canvas = player_.frame().deviceIndependentSize();
    if (canvas.isEmpty() && !placeholder_.isNull())
        canvas = placeholder_.deviceIndependentSize();
    return fitted(canvas);
}

QRect StudioPlayerView::fitted(QSizeF canvas) const {
    if (canvas.isEmpty())
        return {};
    const QSizeF scaled = canvas.scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QPointF corner((width() - scaled.width()) / 2, (height() - scaled.height()) / 2);
    // Rounding outwards can pass the view's edge, so the result is clipped to it. A 1920 × 1080
    // canvas in a 1000 × 800 view scales to 1000 × 562.5 at y 118.75 and becomes 1000 × 564 at y
    // 118.
    return QRectF(corner, scaled).toAlignedRect() & rect();
}

void StudioPlayerView::updateTargetSize() {
    const QRect picture = pictureRect();
    // Without a picture the player keeps its last target size.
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
    const QImage& frame = player_.frame().isNull() ? placeholder_ : player_.frame();
    if (frame.isNull())
        return;
    // Before the first frame the picture is the placeholder's own shape.
    const QRect picture =
        player_.frame().isNull() ? fitted(placeholder_.deviceIndependentSize()) : pictureRect();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(picture, frame);
}
