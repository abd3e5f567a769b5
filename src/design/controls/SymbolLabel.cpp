/*
 * Paints one symbol in a square box that is fixed at construction.
 */
#include "design/controls/SymbolLabel.h"

#include "design/Symbols.h"

#include <QPainter>
#include <cmath>

// The invalid colour passed on here makes painting read the palette each time, so the symbol
// follows later palette changes.
SymbolLabel::SymbolLabel(const QString& symbol, qreal size, QWidget* parent)
    : SymbolLabel(symbol, size, QColor(), parent) {}

SymbolLabel::SymbolLabel(const QString& symbol, qreal size, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , symbol_(symbol)
    , size_(size)
    , color_(color) {
    // The glyph's em box.
    setFixedSize(int(std::ceil(size * 1.25)), int(std::ceil(size * 1.25)));
}

void SymbolLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Symbols::paint(p, symbol_, rect(), size_,
                   color_.isValid() ? color_ : palette().color(QPalette::WindowText));
}
