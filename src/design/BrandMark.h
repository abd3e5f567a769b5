#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <optional>

class QPainter;

// The application's mark, drawn in code: a camera inside the four corner brackets of a
// viewfinder. Alone and in one colour it is the tray icon; on a rounded plate with gradients
// it is the application icon in three palettes. All geometry is y-down.
namespace BrandMark {

enum class Palette { aurora, graphite, ivory };
QString toString(Palette p);
// Exactly the raw values; anything else is none.
std::optional<Palette> paletteFromString(const QString& s);

struct Glyph {
    QPainterPath brackets;   // filled outline of the four stroked corner brackets
    QPainterPath body;       // camera body and its round lens window; fill with the odd-even rule
    QPainterPath lens;       // the lens disc
    QRectF lensRect;         // bounding square of the lens disc
    QPainterPath silhouette; // brackets and body with the lens window filled: the outer edges
};

// The glyph for a square `r` (its height is not used) and a factor on the bracket stroke.
Glyph glyph(const QRectF& r, qreal strokeScale);
// The superellipse |x/a|^5 + |y/b|^5 = 1 filling `r`, as a closed 360-segment polygon.
QPainterPath squircle(const QRectF& r);

// Paints the one-colour mark into `bounds` as the 18-point tray icon lays it out: the glyph
// inset by 1/18 of the side, bracket stroke × 1.05.
void paintTemplate(QPainter& painter, const QRectF& bounds, const QColor& color);
// The same mark with a rim of the opposite tone along its edges (dark around a white mark),
// so that it reads on light and dark tray panels alike.
void paintTrayMark(QPainter& painter, const QRectF& bounds, const QColor& color);
// The tray icon, drawn anew at whatever size and scale it is asked for: a white mark with a
// dark rim for dark panels, a black one with a light rim for light ones.
QIcon menuBarImage(bool forDarkPanel = true);

// The application icon, `size` × `size` pixels, laid out on a 1024-unit grid. A null image
// when no bitmap can be made (size 0 or less).
QImage appIcon(int size, Palette palette);

} // namespace BrandMark
