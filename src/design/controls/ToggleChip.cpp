/*
 * Paints a checkable icon button whose look depends on being both checked and enabled. Toggling
 * animates the tint, whereas a change of the enabled state sets it directly. The symbol and its
 * colour follow the state at once, while the tint may still be fading.
 */
#include "design/controls/ToggleChip.h"

#include "design/DS.h"
#include "design/Symbols.h"
#include "design/controls/ControlAnimation.h"
#include "design/controls/ControlPainting.h"

#include <QEvent>
#include <QPainter>

namespace {
constexpr qreal kRadius = 10;
} // namespace

ToggleChip::ToggleChip(bool isOn, const QString& symbol, const QString& offSymbol,
                       const QString& help, QWidget* parent)
    : QAbstractButton(parent)
    , symbol_(symbol)
    , offSymbol_(offSymbol)
    , lit_(new ControlAnimation(this, DS::quick())) {
    setCheckable(true);
    setChecked(isOn);
    setToolTip(help);
    setAccessibleName(help);
    setFixedSize(sizeHint());
    // The initial check happened before the connection below, so the tint and the description are
    // set by hand here.
    lit_->setTarget(isLit() ? 1 : 0, false);
    connect(this, &QAbstractButton::toggled, this, [this] {
        lit_->setTarget(isLit() ? 1 : 0);
        syncAccessibility();
    });
    syncAccessibility();
}

QColor ToggleChip::symbolColor() const {
    if (isLit())
        return Qt::white;
    QColor c = DS::Graphite::g300;
    if (!isEnabled())
        c.setAlphaF(0.5f);
    return c;
}

void ToggleChip::syncAccessibility() {
    setAccessibleDescription(accessibilityValue());
}

// Enabling or disabling changes isLit() without a toggled signal, so the tint has to be brought in
// line here.
void ToggleChip::changeEvent(QEvent* e) {
    if (e->type() == QEvent::EnabledChange)
        lit_->setTarget(isLit() ? 1 : 0, false);
    QAbstractButton::changeEvent(e);
}

void ToggleChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const qreal t = lit_->value();
    if (t > 0) {
        p.setOpacity(t);
        p.fillPath(DS::continuousRoundedRect(r, kRadius), DS::accentSoft);
        ControlPainting::strokeBorder(p, r, kRadius, DS::accentRing);
        // Without this the symbol would fade along with the tint.
        p.setOpacity(1);
    }
    Symbols::paint(p, displayedSymbol(), r, 14, symbolColor());
}
