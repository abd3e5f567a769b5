#include "background/BackgroundSwatch.h"

#include "design/DS.h"

#include <QPainter>

BackgroundSwatch::BackgroundSwatch(Content content, const QString& toolTip, QWidget* parent)
    : QAbstractButton(parent)
    , content_(std::move(content)) {
    setToolTip(toolTip);
    setAccessibleName(toolTip);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void BackgroundSwatch::setSelected(bool selected) {
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
}

QSize BackgroundSwatch::sizeHint() const {
    return QSize(width + 2 * ringReach, height + 2 * ringReach);
}

void BackgroundSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(ringReach, ringReach, width, height);
    const QPainterPath shape = DS::continuousRoundedRect(box, 8);
    p.save();
    p.setClipPath(shape);
    content_(p, box);
    p.restore();
    // Inner borders: half the pen inside the shape.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 26), 1));
    p.drawPath(DS::continuousRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 7.5));
    if (selected_) {
        const QRectF ring = box.adjusted(-3, -3, 3, 3).adjusted(1, 1, -1, -1);
        p.setPen(QPen(DS::accent, 2));
        p.drawPath(DS::continuousRoundedRect(ring, 9));
    }
}
