#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>

class QPainter;

// Named symbols ("tray", "checkmark.circle.fill", "text.viewfinder", …) drawn as glyphs of the
// Material Icons font. Every symbol of the application goes through this one table; a name
// it does not know draws a neutral fallback (an empty circle), never nothing.
namespace Symbols {

// The glyph of a known name, or none.
std::optional<char32_t> codepoint(const QString& name);
// Every name of the table, sorted.
QStringList names();

// The symbol font with its em box `size` × 1.2 pixels: Material glyphs fill about 5/6 of
// their em, so a symbol matches the cap height of text of `size` points.
QFont font(qreal size);
// False when the symbol font cannot be loaded; symbols then draw as outlined circles.
bool fontAvailable();

// Draws the symbol centred in `box`, at `size` points, in `color`.
void paint(QPainter& painter, const QString& name, const QRectF& box, qreal size,
           const QColor& color);
// The symbol centred on a transparent square of 1.25 × `size` points (the glyph's em box),
// at device pixel ratio `dpr`.
QPixmap pixmap(const QString& name, qreal size, const QColor& color, qreal dpr = 1.0);
// An icon of the symbol for menus and buttons (about 16 and 32 pixel renderings).
QIcon icon(const QString& name, const QColor& color);

} // namespace Symbols
