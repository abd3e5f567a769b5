/*
 * Paints the application's window icon over a fixed square, falling back to a drawn mark when the
 * icon reports no sizes.
 */
#include "design/controls/AppIconView.h"

#include "design/BrandMark.h"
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
    const QIcon icon = QApplication::windowIcon();
    if (!icon.availableSizes().isEmpty()) {
        icon.paint(&p, rect());
        return;
    }
    // No icon was set for the application: its mark, drawn for this size.
    const qreal dpr = devicePixelRatioF();
    // Rendered in device pixels and then tagged with the ratio, which keeps it sharp: 64 points at
    // a ratio of 1.5 give 96 pixels.
    QImage mark = BrandMark::appIcon(int(std::ceil(width() * dpr)), BrandMark::Palette::aurora);
    mark.setDevicePixelRatio(dpr);
    p.drawImage(QRectF(rect()), mark);
}
