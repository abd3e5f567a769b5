/*
 * Draws a settings page's symbol on a rounded square, as a widget or straight into another
 * painter. The setters only store state and ask for a repaint; paintEvent passes that state to the
 * static paint, which keeps none of its own.
 */
#include "settings/PageTile.h"

#include "design/DS.h"
#include "design/Symbols.h"
#include "design/controls/ControlPainting.h"

#include <QPainter>

PageTile::PageTile(SettingsPage page, qreal size, bool onAccent, QWidget* parent)
    : QWidget(parent)
    , page_(page)
    , size_(size)
    , onAccent_(onAccent) {
    // Rounded up so a fractional size is not cut off: 22.5 gives a 23 pixel widget, with the tile
    // still drawn 22.5 wide.
    setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
    // Clicks and hovering pass through to the widget beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PageTile::setPage(SettingsPage page) {
    page_ = page;
    update();
}

void PageTile::setOnAccent(bool onAccent) {
    onAccent_ = onAccent;
    update();
}

void PageTile::paint(QPainter& p, const QRectF& r, SettingsPage page, bool onAccent) {
    const QPainterPath shape = DS::continuousRoundedRect(r, 0.27 * r.width());
    // Tested first, so the accent look also replaces the intelligence gradient.
    if (onAccent) {
        p.fillPath(shape, ControlPainting::white(0.22));
    } else if (page == SettingsPage::intelligence) {
        QLinearGradient g(r.topLeft(), r.bottomRight());
        g.setColorAt(0, QColor(154, 134, 255));
        g.setColorAt(1, QColor(46, 208, 255));
        p.fillPath(shape, g);
    } else {
        // The colour's standard gradient: a little lighter at the top, a little darker below.
        const QColor c = SettingsPages::color(page);
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, c.lighter(118));
        g.setColorAt(1, c.darker(112));
        p.fillPath(shape, g);
    }
    Symbols::paint(p, SettingsPages::symbol(page), r, r.width() / 2, Qt::white);
}

void PageTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p, QRectF(0, 0, size_, size_), page_, onAccent_);
}
