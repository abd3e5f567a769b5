#include "design/controls/KeyCap.h"

#include "design/DS.h"
#include "design/controls/ControlPainting.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QIcon>
#include <QPainter>

namespace {
QFont keyFont() {
    return DS::systemFont(13, QFont::DemiBold);
}
} // namespace

KeyCap::KeyCap(const QString& text, QWidget* parent)
    : QWidget(parent)
    , text_(text) {
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize KeyCap::sizeHint() const {
    const qreal textW = QFontMetricsF(keyFont()).horizontalAdvance(text_);
    return QSize(int(std::ceil(std::max<qreal>(26, textW))) + 8, 26);
}

void KeyCap::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    p.fillPath(DS::continuousRoundedRect(r, 7), ControlPainting::white(0.08));
    p.fillPath(DS::continuousRoundedRect(QRectF(r.left() + 2, r.bottom() - 2, r.width() - 4, 2), 7),
               QColor(0, 0, 0, 89));
    p.setFont(keyFont());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(r, Qt::AlignCenter, text_);
}
