/*
 * Draws the brand glyph from vector paths, as a one-colour tray icon and as a coloured application
 * icon. Both start from glyph(), which scales its parts to the rectangle it is given. The tray
 * icon is an icon engine that repaints the mark at the size asked for, first a contrasting rim and
 * then the mark over it. appIcon() paints one image from back to front: plate shadow, plate,
 * gloss, rim, glyph with its shadow, highlight. Later layers cover earlier ones, so their order
 * matters.
 */
#include "design/BrandMark.h"

#include "design/Shadow.h"
#include "util/ColorHelpers.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPixmap>
#include <cmath>

namespace BrandMark {

QString toString(Palette p) {
    switch (p) {
    case Palette::aurora:
        return QStringLiteral("aurora");
    case Palette::graphite:
        return QStringLiteral("graphite");
    case Palette::ivory:
        return QStringLiteral("ivory");
    }
    return {};
}

// Compares with toString(), so both directions share one spelling. The match is exact, case
// included, and a new palette must be added to this list as well.
std::optional<Palette> paletteFromString(const QString& s) {
    for (Palette p : {Palette::aurora, Palette::graphite, Palette::ivory})
        if (toString(p) == s)
            return p;
    return std::nullopt;
}

// Expects a square: the body and lens are measured from the width alone, while the brackets follow
// both sides. A strokeScale above 1 thickens the brackets without moving their outer edge.
Glyph glyph(const QRectF& r, qreal strokeScale) {
    const qreal x0 = r.left(), y0 = r.top(), W = r.width();
    const qreal s = 0.078 * W * strokeScale;
    const qreal a = 0.27 * W;
    const qreal c = 0.1 * W;
    // The stroke is centred on its line, so the line runs half a stroke inside. With W = 100 and
    // scale 1 the stroke is 7.8 wide and the inset 3.9, which makes the outer edge meet r.
    const QRectF R = r.adjusted(s / 2, s / 2, -s / 2, -s / 2);

    // Each bracket: an arm, a quarter circle of radius c tangent to both edges, an arm.
    QPainterPath lines;
    lines.moveTo(R.left(), R.top() + a);
    // Qt measures angles anticlockwise from three o'clock, so a sweep of -90 turns clockwise.
    // arcTo() first draws a line from the current point to the start of the arc, and that line is
    // the first arm.
    lines.arcTo(QRectF(R.left(), R.top(), 2 * c, 2 * c), 180, -90);
    lines.lineTo(R.left() + a, R.top());
    lines.moveTo(R.right() - a, R.top());
    lines.arcTo(QRectF(R.right() - 2 * c, R.top(), 2 * c, 2 * c), 90, -90);
    lines.lineTo(R.right(), R.top() + a);
    lines.moveTo(R.right(), R.bottom() - a);
    lines.arcTo(QRectF(R.right() - 2 * c, R.bottom() - 2 * c, 2 * c, 2 * c), 0, -90);
    lines.lineTo(R.right() - a, R.bottom());
    lines.moveTo(R.left() + a, R.bottom());
    lines.arcTo(QRectF(R.left(), R.bottom() - 2 * c, 2 * c, 2 * c), 270, -90);
    lines.lineTo(R.left(), R.bottom() - a);

    QPainterPathStroker stroker;
    stroker.setWidth(s);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setMiterLimit(10);
    Glyph g;
    // Turns the four strokes into filled outlines, so they can be united with the body and filled
    // like any other path.
    g.brackets = stroker.createStroke(lines).simplified();

    QPainterPath main, bump;
    main.addRoundedRect(QRectF(x0 + 0.235 * W, y0 + 0.385 * W, 0.53 * W, 0.355 * W), 0.085 * W,
                        0.085 * W);
    // The bump overlaps the top of the main body, from 0.385 W to 0.435 W, so the union is one
    // shape without a seam.
    bump.addRoundedRect(QRectF(x0 + 0.375 * W, y0 + 0.315 * W, 0.25 * W, 0.12 * W), 0.045 * W,
                        0.045 * W);
    const QPointF centre(x0 + 0.5 * W, y0 + 0.565 * W);
    g.body = main.united(bump);
    // Taken before the lens hole is cut, so an outline stroked around the silhouette does not also
    // run around the hole.
    g.silhouette = g.brackets.united(g.body);
    // Under the odd-even rule this inner circle becomes a hole. With W = 100 its radius is 12.5
    // and the lens has 7.4, which leaves a clear ring 5.1 wide.
    g.body.addEllipse(centre, 0.125 * W, 0.125 * W);
    g.body.setFillRule(Qt::OddEvenFill);

    const qreal lensRadius = 0.074 * W;
    g.lensRect =
        QRectF(centre.x() - lensRadius, centre.y() - lensRadius, 2 * lensRadius, 2 * lensRadius);
    g.lens.addEllipse(g.lensRect);
    return g;
}

// A superellipse of degree 5, traced in steps of one degree. The exponent 0.4 is 2/5, so |x/a|^5 +
// |y/b|^5 = cos² + sin² = 1. At 45 degrees with a = b = 100 the point lies 87.1 out on both axes,
// where a circle would give 70.7.
QPainterPath squircle(const QRectF& r) {
    const qreal a = r.width() / 2, b = r.height() / 2;
    const QPointF m = r.center();
    auto sign = [](qreal v) { return v < 0 ? -1.0 : 1.0; };
    QPainterPath path;
    path.moveTo(m.x() + a, m.y());
    for (int deg = 1; deg <= 360; ++deg) {
        const qreal t = qDegreesToRadians(qreal(deg));
        // Snap the rounding noise of cos and sin at whole quarter turns, so the last point
        // lands exactly on the first.
        auto exact = [](qreal v) { return std::abs(v) < 1e-12 ? 0.0 : v; };
        const qreal c = exact(std::cos(t)), s = exact(std::sin(t));
        // The power is taken of the absolute value and the sign put back, since a negative base
        // has no real result here. The power also magnifies small errors: noise of 6e-17 would
        // become about 3e-7.
        path.lineTo(m.x() + sign(c) * a * std::pow(std::abs(c), 0.4),
                    m.y() + sign(s) * b * std::pow(std::abs(s), 0.4));
    }
    path.closeSubpath();
    return path;
}

void paintTemplate(QPainter& painter, const QRectF& bounds, const QColor& color) {
    // The mark is laid out on an 18 unit grid with a margin of one unit, so 18 pixels of width
    // hold a 16 pixel glyph.
    const qreal unit = bounds.width() / 18;
    const Glyph g = glyph(bounds.adjusted(unit, unit, -unit, -unit), 1.05);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(g.brackets, color);
    painter.fillPath(g.body, color);
    painter.fillPath(g.lens, color);
    painter.restore();
}

void paintTrayMark(QPainter& painter, const QRectF& bounds, const QColor& color) {
    const qreal unit = bounds.width() / 18;
    const Glyph g = glyph(bounds.adjusted(unit, unit, -unit, -unit), 1.05);
    // A tray panel may be light or dark whatever the desktop's theme says: a rim of the
    // opposite tone around every edge of the mark keeps it readable on both.
    const QColor rim = color.lightness() > 127 ? QColor(0, 0, 0, 180) : QColor(255, 255, 255, 190);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Half of the 1.7 unit line falls outside the mark, and those 0.85 units fit in the one unit
    // margin. An opaque mark painted afterwards covers the inner half.
    painter.strokePath(g.silhouette,
                       QPen(rim, 1.7 * unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A thin line along both edges of the ring between lens and body, so the lens shows on a
    // light panel; the middle of the ring stays clear.
    QPainterPath ring = g.lens;
    // The factor turns the lens width, 0.148 W, back into the radius of the hole, 0.125 W. The gap
    // is 0.816 units wide and the two lines take 0.3 each, so about 0.2 stays clear.
    ring.addEllipse(g.lensRect.center(), g.lensRect.width() * 0.125 / 0.148,
                    g.lensRect.width() * 0.125 / 0.148);
    painter.strokePath(ring, QPen(rim, 0.6 * unit));
    painter.restore();
    // Painted last with the same bounds and stroke scale, so the mark lies exactly over its rim.
    paintTemplate(painter, bounds, color);
}

namespace {

// Draws the tray mark at every requested size, so it is sharp at every scale.
class TemplateIconEngine : public QIconEngine {
public:
    explicit TemplateIconEngine(QColor color)
        : color_(color) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        // Uses the largest centred square, since the glyph needs one: a 22 by 32 rectangle gives a
        // side of 22, moved down by 5.
        const int side = std::min(rect.width(), rect.height());
        paintTrayMark(*painter,
                      QRectF(rect.x() + (rect.width() - side) / 2.0,
                             rect.y() + (rect.height() - side) / 2.0, side, side),
                      color_);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pm(size);
        // A new pixmap has undefined contents, and the mark leaves much of it unpainted, so it
        // must be cleared first.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }
    QIconEngine* clone() const override { return new TemplateIconEngine(color_); }
    QString key() const override { return QStringLiteral("VistrelTemplate"); }

private:
    QColor color_;
};

// A gradient's stops from hex strings, evenly spaced; strings that do not parse are left out.
QGradientStops stops(std::initializer_list<const char*> hexes) {
    QList<QColor> colors;
    for (const char* h : hexes)
        if (const auto c = ColorHelpers::fromHex(QString::fromLatin1(h)))
            colors << *c;
    QGradientStops result;
    // Spacing follows the colours that parsed: three give 0, 0.5 and 1. A single colour gets 0,
    // which avoids dividing by zero.
    for (qsizetype i = 0; i < colors.size(); ++i)
        result << QGradientStop(colors.size() > 1 ? qreal(i) / (colors.size() - 1) : 0, colors[i]);
    return result;
}

QLinearGradient linear(QPointF from, QPointF to, const QGradientStops& s) {
    QLinearGradient g(from, to);
    g.setStops(s);
    g.setSpread(QGradient::PadSpread); // extended beyond both ends
    return g;
}

QColor white(qreal alpha) {
    return QColor::fromRgbF(1, 1, 1, float(alpha));
}

// The glyph of the icon on its own transparent layer, so that it casts one shadow.
QImage glyphLayer(int n, const Glyph& g, const QRectF& square, Palette palette) {
    // As large as the whole icon, so the glyph keeps its coordinates and the layer can be drawn at
    // the origin.
    QImage layer(n, n, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);
    switch (palette) {
    case Palette::aurora:
        p.fillPath(g.brackets, Qt::white);
        p.fillPath(g.body, Qt::white);
        break;
    case Palette::graphite:
        p.fillPath(g.brackets,
                   linear(square.topLeft(), square.bottomRight(), stops({"#9A86FF", "#2ED0FF"})));
        p.fillPath(g.body, white(0.96));
        break;
    case Palette::ivory:
        p.fillPath(g.brackets, QColor(0x22, 0x25, 0x3A));
        p.fillPath(g.body, QColor(0x22, 0x25, 0x3A));
        break;
    }
    // The lens has the same gradient in all palettes and shows through the hole in the body.
    p.fillPath(g.lens, linear(g.lensRect.topLeft(), g.lensRect.bottomRight(),
                              stops({"#35E0FF", "#5B6CFF", "#7A3DFF"})));
    return layer;
}

} // namespace

QIcon menuBarImage(bool forDarkPanel) {
    // QIcon takes ownership of the engine.
    return QIcon(new TemplateIconEngine(forDarkPanel ? Qt::white : Qt::black));
}

QImage appIcon(int size, Palette palette) {
    if (size <= 0)
        return {};
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // Allocation can fail for a very large size; a null image is returned before a painter is
    // opened on it.
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    // Measures below are in units of a 1024 grid: at size 512 a unit is half a pixel, and the
    // plate starts at 50 and is 412 wide.
    const qreal u = size / 1024.0;
    const bool ivory = palette == Palette::ivory;

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // Plate and its shadow, 10 units down.
    const QRectF plate(100 * u, 100 * u, 824 * u, 824 * u);
    const QPainterPath outline = squircle(plate);
    {
        QImage silhouette(size, size, QImage::Format_ARGB32_Premultiplied);
        silhouette.fill(Qt::transparent);
        QPainter s(&silhouette);
        s.setRenderHint(QPainter::Antialiasing);
        s.fillPath(outline, Qt::black);
        // Painting must be finished before the image is read as the shape of the shadow.
        s.end();
        Shadow::paint(p, silhouette, QPointF(0, 0), QPointF(0, 10 * u), 28 * u,
                      QColor::fromRgbF(0, 0, 0, 0.32f));
    }
    p.fillPath(outline, Qt::black);

    // Background, gloss and rim, all within the plate.
    QLinearGradient background;
    switch (palette) {
    case Palette::aurora:
        background =
            linear(plate.topLeft(), plate.bottomRight(), stops({"#7B5CFF", "#4F7BFF", "#1FC7F2"}));
        break;
    case Palette::graphite:
        background =
            linear(QPointF(plate.center().x(), plate.top()),
                   QPointF(plate.center().x(), plate.bottom()), stops({"#30323B", "#17181D"}));
        break;
    case Palette::ivory:
        background =
            linear(QPointF(plate.center().x(), plate.top()),
                   QPointF(plate.center().x(), plate.bottom()), stops({"#FFFFFF", "#E6E9F0"}));
        break;
    }
    p.fillPath(outline, background);
    QRadialGradient gloss(QPointF(plate.left() + 260 * u, plate.top() + 120 * u), 620 * u);
    // Ivory starts at zero alpha, so its light plate gets no gloss.
    gloss.setColorAt(0, white(ivory ? 0 : 0.22));
    gloss.setColorAt(1, white(0));
    gloss.setSpread(QGradient::PadSpread); // beyond the radius the end colour (clear) holds
    p.fillPath(outline, gloss);
    QPainterPathStroker rimStroke;
    rimStroke.setWidth(3 * u);
    // A 3 unit stroke on a plate inset by 1.5 has its outer edge on the plate's own edge; the
    // intersection trims whatever still falls outside.
    const QPainterPath rim =
        rimStroke.createStroke(squircle(plate.adjusted(1.5 * u, 1.5 * u, -1.5 * u, -1.5 * u)))
            .intersected(outline);
    p.fillPath(rim, white(ivory ? 0.9 : 0.18));

    // The glyph, one layer with one shadow 8 units down.
    const qreal side = 500 * u;
    const qreal x = size / 2.0 - side / 2;
    // Centred across but 6 units low: on the 1024 grid the square starts at 262 from the left and
    // 268 from the top.
    const QRectF square(x, x + 6 * u, side, side);
    const Glyph g = glyph(square, 1.0);
    const QImage layer = glyphLayer(size, g, square, palette);
    Shadow::paint(p, layer, QPointF(0, 0), QPointF(0, 8 * u), 22 * u,
                  QColor::fromRgbF(0, 0, 0, ivory ? 0.12f : 0.28f));
    p.drawImage(0, 0, layer);

    // Catch light on the lens.
    const qreal d = 0.22 * g.lensRect.width();
    p.setPen(Qt::NoPen);
    p.setBrush(white(0.85));
    p.drawEllipse(QRectF(g.lensRect.left() + 0.22 * g.lensRect.width(),
                         g.lensRect.top() + 0.2 * g.lensRect.height(), d, d));
    return image;
}

} // namespace BrandMark
