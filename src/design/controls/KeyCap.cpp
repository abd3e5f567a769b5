/*
 * Paints a key label on a rounded cap that can be shown smaller. fullSize gives the unscaled cap;
 * sizeHint multiplies it by scale_ for the layout, and paintEvent draws the full cap through a
 * scaled painter, so text and corners shrink together.
 */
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

// The cap at full size.
QSizeF KeyCap::fullSize() const {
    const qreal textW = QFontMetricsF(keyFont()).horizontalAdvance(text_);
    // Text narrower than 26 still gets a cap of 26 + 8 = 34; text 40.2 wide gets 41 + 8 = 49.
    return QSizeF(std::ceil(std::max<qreal>(26, textW)) + 8, 26);
}

QSize KeyCap::sizeHint() const {
    const QSizeF full = fullSize() * scale_;
    return QSize(int(std::ceil(full.width())), int(std::ceil(full.height())));
}

void KeyCap::setScale(qreal scale) {
    scale_ = scale;
    updateGeometry();
    update();
}

void KeyCap::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn at full size, scaled about the centre of the widget.
    QRectF r(QPointF(0, 0), fullSize());
    r.moveCenter(QRectF(rect()).center());
    if (scale_ != 1) {
        // Moving the centre to the origin and back makes the scaling keep the cap centred.
        p.translate(r.center());
        p.scale(scale_, scale_);
        p.translate(-r.center());
    }
    p.fillPath(DS::continuousRoundedRect(r, 7), ControlPainting::white(0.08));
    // A dark strip two points high along the bottom edge, inset by 2 at each side.
    p.fillPath(DS::continuousRoundedRect(QRectF(r.left() + 2, r.bottom() - 2, r.width() - 4, 2), 7),
               QColor(0, 0, 0, 89));
    p.setFont(keyFont());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(r, Qt::AlignCenter, text_);
}
