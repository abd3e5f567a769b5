/*
 * Draws a miniature screen with a dot in one corner, in colours that depend on the selected state.
 * A click does not change that state here; only setSelected() does, and it asks for a repaint when
 * the value really changes.
 */
#include "studio/window/CameraCornerButton.h"

#include "design/DS.h"

#include <QPainter>

CameraCornerButton::CameraCornerButton(CameraCorner corner, QWidget* parent)
    : QAbstractButton(parent)
    , corner_(corner) {
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Camera in the ") + toString(corner) +
                      QStringLiteral(" corner"));
}

void CameraCornerButton::setSelected(bool selected) {
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
}

QRectF CameraCornerButton::dotRect() const {
    constexpr qreal dot = 7;
    constexpr qreal inset = 3;
    const bool left = corner_ == CameraCorner::bottomLeft || corner_ == CameraCorner::topLeft;
    const bool top = corner_ == CameraCorner::topLeft || corner_ == CameraCorner::topRight;
    // In the 26 × 18 button a right-hand dot starts at x = 26 - 3 - 7 = 16 and a bottom one at y =
    // 18 - 3 - 7 = 8.
    const qreal x = left ? inset : width() - inset - dot;
    const qreal y = top ? inset : height() - inset - dot;
    return QRectF(x, y, dot, dot);
}

void CameraCornerButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The outline's 1.4-point line lies inside the bounds.
    constexpr qreal line = 1.4;
    const QRectF frame = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(selected_ ? QColor(Qt::white) : DS::Graphite::g400, line));
    // The path runs along the middle of the line, so its radius is 3.3 to give the outer edge a
    // radius of 4.
    p.drawPath(DS::continuousRoundedRect(frame, 4 - line / 2));
    p.setPen(Qt::NoPen);
    p.setBrush(selected_ ? DS::accent : DS::Graphite::g400);
    p.drawEllipse(dotRect());
}
