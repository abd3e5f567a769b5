/*
 * Sizes and paints a quiet push button from its text, an optional symbol and the button's pressed
 * and enabled states. The size hint and the painting add up the same symbol box, gap and text
 * width, so a button at its hinted size keeps its padding on both sides.
 */
#include "design/controls/SecondaryButtonStyle.h"

#include "design/DS.h"
#include "design/Symbols.h"
#include "design/controls/ControlPainting.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {
constexpr qreal kRadius = 9;
constexpr qreal kPadding = 14;
// The symbol's size and the gap between it and the text.
constexpr qreal kSymbolSize = 12;
constexpr qreal kSymbolGap = 5;
} // namespace

SecondaryButtonStyle::SecondaryButtonStyle(const QString& text, qreal height, QWidget* parent)
    : QAbstractButton(parent)
    , height_(height) {
    setText(text);
    setFont(DS::systemFont(12.5, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SecondaryButtonStyle::setSymbol(const QString& name) {
    symbol_ = name;
    updateGeometry();
    update();
}

QSize SecondaryButtonStyle::sizeHint() const {
    qreal w = QFontMetricsF(font()).horizontalAdvance(text()) + 2 * kPadding;
    // With 60 points of text and a symbol, the width is 60 + 28 + 15 + 5 = 108.
    if (!symbol_.isEmpty())
        w += kSymbolSize * 1.25 + kSymbolGap;
    return QSize(int(std::ceil(w)), int(std::ceil(height_)));
}

void SecondaryButtonStyle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    p.fillPath(DS::continuousRoundedRect(r, kRadius),
               ControlPainting::white(isDown() ? 0.14 : 0.08));
    ControlPainting::strokeBorder(p, r, kRadius, ControlPainting::white(0.09));
    // Set after the pill and its rim are drawn, so only the symbol and text are dimmed.
    if (!isEnabled())
        p.setOpacity(0.45);
    p.setPen(DS::Graphite::g100);
    p.setFont(font());
    if (symbol_.isEmpty()) {
        p.drawText(r, Qt::AlignCenter, text());
        return;
    }
    // Symbol and text as one group, centred.
    const qreal box = kSymbolSize * 1.25;
    const qreal textWidth = QFontMetricsF(font()).horizontalAdvance(text());
    // On a button 108 wide the group is 80, so it starts at 54 - 40 = 14, which is the padding.
    const qreal left = r.center().x() - (box + kSymbolGap + textWidth) / 2;
    Symbols::paint(p, symbol_, QRectF(left, r.center().y() - box / 2, box, box), kSymbolSize,
                   DS::Graphite::g100);
    // Set again so that the text does not depend on the painter state left by the symbol's
    // drawing.
    p.setPen(DS::Graphite::g100);
    p.setFont(font());
    p.drawText(QRectF(left + box + kSymbolGap, r.top(), textWidth + 1, r.height()),
               Qt::AlignLeft | Qt::AlignVCenter, text());
}
