#include "design/controls/AppIconView.h"

#include "design/DS.h"
#include "design/controls/ControlPainting.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QIcon>
#include <QPainter>

AppIconView::AppIconView(qreal size, QWidget* parent)
    : QWidget(parent) {
    setFixedSize(int(size), int(size));
}

void AppIconView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QApplication::windowIcon().paint(&p, rect());
}
