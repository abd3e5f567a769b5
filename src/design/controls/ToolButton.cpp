/*
 * Paints a square-cornered layout slot as a rounded icon button from three independent states:
 * active, tinted and hovered. The active state fades through an animation, while the other two
 * take effect at the next repaint. The layers are stacked in order, with the tint or hover fill at
 * the bottom, the gradient over it, then the ring and the symbol.
 */
#include "design/controls/ToolButton.h"

#include "design/DS.h"
#include "design/Symbols.h"
#include "design/controls/ControlAnimation.h"
#include "design/controls/ControlPainting.h"

#include <QPainter>

namespace {
constexpr qreal kRadius = 8;
} // namespace

ToolButton::ToolButton(const QString& symbol, const QString& help, bool active, bool tinted,
                       qreal size, QWidget* parent)
    : QAbstractButton(parent)
    , symbol_(symbol)
    , active_(active)
    , tinted_(tinted)
    , size_(size)
    , activeAnim_(new ControlAnimation(this, DS::quick(), active ? 1 : 0)) {
    setToolTip(help);
    setAccessibleName(help);
    setFixedSize(sizeHint());
}

void ToolButton::setSymbol(const QString& symbol) {
    symbol_ = symbol;
    update();
}

void ToolButton::setActive(bool active) {
    // An unchanged value leaves the animation alone.
    if (active_ == active)
        return;
    active_ = active;
    activeAnim_->setTarget(active ? 1 : 0);
}

void ToolButton::setTinted(bool tinted) {
    tinted_ = tinted;
    update();
}

// Two points wider than high: a size of 30 gives 30 by 28. The constructor fixes the widget to
// this, so the size cannot follow later changes.
QSize ToolButton::sizeHint() const {
    return QSize(int(size_), int(size_ - 2));
}

void ToolButton::enterEvent(QEnterEvent* e) {
    hover_ = true;
    update();
    QAbstractButton::enterEvent(e);
}

void ToolButton::leaveEvent(QEvent* e) {
    hover_ = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void ToolButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const QPainterPath shape = DS::continuousRoundedRect(r, kRadius);
    const qreal a = activeAnim_->value();
    // The tint takes precedence, so a tinted button shows no hover fill.
    if (tinted_)
        p.fillPath(shape, DS::accentSoft);
    else if (hover_)
        p.fillPath(shape, ControlPainting::white(0.08));
    // Driven by the animation and not by the flag, so the gradient is still drawn while it fades
    // out after deactivation.
    if (a > 0) {
        p.setOpacity(a);
        p.fillPath(shape, DS::accentGradient(r));
        p.setOpacity(1);
    }
    // The ring and the ink below follow the flag, so they switch at once.
    if (tinted_ && !active_)
        ControlPainting::strokeBorder(p, r, kRadius, DS::accentRing);
    const QColor ink = (active_ || tinted_) ? QColor(Qt::white) : DS::Graphite::g200;
    Symbols::paint(p, symbol_, r, 14, ink);
}
