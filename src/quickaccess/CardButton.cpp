/*
 * Paints a fixed-size symbol button in layers: a black tint, the grey material, then the white
 * symbol. The enter and leave events set hover_ and schedule a repaint, which reads it for the
 * square shape.
 */
#include "quickaccess/CardButton.h"

#include "design/DS.h"
#include "design/Symbols.h"

#include <QPainter>

namespace {
// The material's stand-in: a dark translucent grey under the button's own tint.
const QColor kMaterial(40, 42, 52, 150);
} // namespace

CardButton::CardButton(Shape shape, const QString& symbol, const QString& help, QWidget* parent)
    : QAbstractButton(parent)
    , shape_(shape)
    , symbol_(symbol) {
    setToolTip(help);
    setAccessibleName(help);
    setCursor(Qt::PointingHandCursor);
    // Needs shape_, which the initialiser list has already set.
    setFixedSize(sizeHint());
}

QSize CardButton::sizeHint() const {
    return shape_ == Shape::corner ? QSize(24, 24) : QSize(28, 28);
}

void CardButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    // The circle looks the same with or without the pointer over it.
    if (shape_ == Shape::corner) {
        QPainterPath circle;
        circle.addEllipse(r);
        p.fillPath(circle, QColor(0, 0, 0, 102));
        p.fillPath(circle, kMaterial);
        Symbols::paint(p, symbol_, r, 10.5, Qt::white);
        return;
    }
    const QPainterPath shape = DS::continuousRoundedRect(r, 9);
    // Hovering halves the tint's alpha, so tint and material together cover about 67% of what lies
    // behind instead of 75%.
    p.fillPath(shape, QColor(0, 0, 0, hover_ ? 51 : 102));
    p.fillPath(shape, kMaterial);
    Symbols::paint(p, symbol_, r, 11.5, Qt::white);
}

void CardButton::enterEvent(QEnterEvent* event) {
    hover_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CardButton::leaveEvent(QEvent* event) {
    hover_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}
