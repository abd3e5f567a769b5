/*
 * Paints a translucent text button by hand, stacking a white layer, a dark tint, a rim and the
 * label on one rounded shape.
 */
#include "quickaccess/GlassCardButton.h"

#include "design/DS.h"
#include "design/controls/ControlPainting.h"

#include <QFontMetricsF>
#include <QPainter>

GlassCardButton::GlassCardButton(const QString& text, QWidget* parent)
    : QAbstractButton(parent) {
    setText(text);
    setFont(DS::systemFont(12.5, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
}

QSize GlassCardButton::sizeHint() const {
    // The text width is rounded up so that no fraction is cut off, then 30 is added, 15 on each
    // side: 27.3 gives 28 + 30 = 58.
    return QSize(int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) + 30, 30);
}

void GlassCardButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const QPainterPath shape = DS::continuousRoundedRect(r, 9);
    p.fillPath(shape, ControlPainting::white(isDown() ? 0.24 : 0.14));
    p.fillPath(shape, QColor(40, 42, 52, 120)); // stands in for the ultra-thin material
    ControlPainting::strokeBorder(p, r, 9, ControlPainting::white(0.22));
    p.setPen(Qt::white);
    p.setFont(font());
    p.drawText(r, Qt::AlignCenter, text());
}
