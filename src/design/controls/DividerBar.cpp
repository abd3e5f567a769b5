/*
 * Fills a fixed strip one point wide with faint white; a fractional height is rounded up, so 17.5
 * becomes 18.
 */
#include "design/controls/DividerBar.h"

#include "design/DS.h"
#include "design/controls/ControlPainting.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QIcon>
#include <QPainter>

DividerBar::DividerBar(qreal height, QWidget* parent)
    : QWidget(parent) {
    setFixedSize(1, int(std::ceil(height)));
}

void DividerBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ControlPainting::white(0.1));
}
