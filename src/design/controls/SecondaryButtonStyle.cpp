#include "design/controls/SecondaryButtonStyle.h"

#include "design/DS.h"
#include "design/controls/ControlPainting.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {
constexpr qreal kRadius = 9;
constexpr qreal kPadding = 14;
} // namespace

SecondaryButtonStyle::SecondaryButtonStyle(const QString& text, qreal height, QWidget* parent)
    : QAbstractButton(parent)
    , height_(height) {
    setText(text);
    setFont(DS::systemFont(12.5, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SecondaryButtonStyle::sizeHint() const {
    const qreal w = QFontMetricsF(font()).horizontalAdvance(text()) + 2 * kPadding;
    return QSize(int(std::ceil(w)), int(std::ceil(height_)));
}

void SecondaryButtonStyle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    p.fillPath(DS::continuousRoundedRect(r, kRadius),
               ControlPainting::white(isDown() ? 0.14 : 0.08));
    ControlPainting::strokeBorder(p, r, kRadius, ControlPainting::white(0.09));
    p.setPen(DS::Graphite::g100);
    p.setFont(font());
    p.drawText(r, Qt::AlignCenter, text());
}
