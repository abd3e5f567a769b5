/*
 * Paints a colour swatch in a fixed 32-point square and decides by hex text whether it is the
 * current colour. It watches no document: its user must call setCurrent() after each colour
 * change.
 */
#include "annotate/window/AnnotateToolbarColorDot.h"

#include "design/DS.h"
#include "design/controls/ControlPainting.h"
#include "util/ColorHelpers.h"

#include <QPainter>

AnnotateToolbarColorDot::AnnotateToolbarColorDot(const QColor& color, QWidget* parent)
    : QAbstractButton(parent)
    , color_(color) {
    const QString hex = ColorHelpers::hexString(color);
    setAccessibleName(hex);
    setToolTip(hex);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void AnnotateToolbarColorDot::setCurrent(const QColor& current) {
    // Comparing QColor values directly would also compare their colour model and finer component
    // values, so colours that look the same could differ.
    const bool ringed = ColorHelpers::hexString(current) == ColorHelpers::hexString(color_);
    if (ringed != ringed_) {
        ringed_ = ringed;
        update();
    }
}

void AnnotateToolbarColorDot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF dot(4, 4, 24, 24);
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    p.drawEllipse(dot);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ControlPainting::white(0.18), 1));
    // Moved in by half the pen width, so the 1-point rim stays inside the dot.
    p.drawEllipse(dot.adjusted(0.5, 0.5, -0.5, -0.5));
    if (ringed_) {
        // A 2-point ring whose outer edge lies 4 points outside the dot.
        p.setPen(QPen(DS::accent, 2));
        // The dot spans 4 to 28, so the ring's path runs from 1 to 31. Its 2-point pen adds 1 on
        // each side and reaches 0 and 32, exactly the widget's edges.
        p.drawEllipse(dot.adjusted(-3, -3, 3, 3));
    }
}
