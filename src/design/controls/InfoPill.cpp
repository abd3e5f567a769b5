/*
 * Paints a short text on a dark rounded fill and sizes itself to that text. Measuring and drawing
 * share pillFont, so the width fits what is drawn.
 */
#include "design/controls/InfoPill.h"

#include "design/DS.h"
#include "design/controls/ControlPainting.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QIcon>
#include <QPainter>

namespace {
QFont pillFont() {
    return DS::systemFont(10, QFont::DemiBold);
}
} // namespace

InfoPill::InfoPill(const QString& text, QWidget* parent)
    : QWidget(parent)
    , text_(text) {}

void InfoPill::setText(const QString& text) {
    text_ = text;
    // The width depends on the text, so the layout must ask again; update alone would only repaint
    // at the old size.
    updateGeometry();
    update();
}

QSize InfoPill::sizeHint() const {
    return QSize(int(std::ceil(QFontMetricsF(pillFont()).horizontalAdvance(text_))) + 14, 19);
}

void InfoPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = DS::continuousRoundedRect(rect(), 6);
    // No backdrop blur on X11: the dark fill stands in for the material.
    p.fillPath(shape, QColor(0, 0, 0, 89));
    // Laid over the black, this brings the total opacity to about 0.63.
    p.fillPath(shape, QColor(28, 29, 36, 110));
    p.setFont(pillFont());
    p.setPen(ControlPainting::white(0.92));
    p.drawText(rect(), Qt::AlignCenter, text_);
}
