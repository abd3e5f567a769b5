/*
 * Turns a text mark into a look, a box, glyph outlines and a caret position, and paints the
 * result. The style picks colours, font and shadow in look(); the functions that measure or paint
 * take their font from there, so the box, the caret and the glyphs agree on size. textOrigin() and
 * textRect() share one padding rule, decided by whether the style has a box. draw() puts the box
 * down first, then the glyph shadow, then the glyphs. Nothing is cached: each call works from the
 * mark as it stands.
 */
#include "annotate/document/AnnotationText.h"

#include "design/DS.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QStringList>
#include <cmath>

namespace AnnotationText {
namespace {

// The styles that get the wide padding in textOrigin() and textRect(). A style that drawBox()
// paints a box for belongs here too, or its text would sit almost at the box's edge.
bool isBoxed(TextStyle style) {
    return style == TextStyle::pill || style == TextStyle::labelOutline ||
           style == TextStyle::highlight || style == TextStyle::code;
}

QPainterPath roundedRect(const QRectF& r, double radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// Paints the background of the boxed styles; the others fall through to the default case and leave
// the painter untouched. Highlight is the one box without a shadow.
void drawBox(const Annotation& a, QPainter& painter, const QRectF& box) {
    const QPainterPath pill = roundedRect(box, 6);
    const auto fillWithShadow = [&](const QColor& fill) {
        const auto paint = [&](QPainter& p) { p.fillPath(pill, fill); };
        // The shadow call paints the blurred shape alone, so the same function runs again
        // afterwards to put the box on top of it.
        DropShadow::standard(a.drawnLineWidth()).paint(painter, box, paint);
        paint(painter);
    };
    switch (a.textStyle) {
    case TextStyle::pill:
        fillWithShadow(a.color);
        break;
    case TextStyle::labelOutline:
        fillWithShadow(QColor::fromRgbF(1, 1, 1, 0.92f));
        // The path is pulled in by 1 because a stroke 2 wide reaches 1 to either side of it: the
        // border then covers the outermost 2 units of the box and does not spill past textRect().
        painter.strokePath(roundedRect(box.adjusted(1, 1, -1, -1), 5), QPen(a.color, 2));
        break;
    case TextStyle::highlight: {
        QColor marker = a.color;
        // Scales the colour's own alpha instead of replacing it, so a colour at 0.5 ends up at
        // 0.225 and stays fainter than an opaque one at 0.45.
        marker.setAlphaF(marker.alphaF() * 0.45f);
        painter.fillPath(roundedRect(box, 3), marker);
        break;
    }
    case TextStyle::code:
        fillWithShadow(QColor::fromRgbF(0.12f, 0.13f, 0.16f, 0.95f));
        break;
    default:
        break;
    }
}

} // namespace

bool isLight(const QColor& color) {
    if (!color.isValid())
        return false;
    const QColor rgb = color.toRgb();
    // Green weighs most: pure yellow gives 0.299 + 0.587 = 0.886 and counts as light, while pure
    // green stays at 0.587 and does not.
    return 0.299 * rgb.redF() + 0.587 * rgb.greenF() + 0.114 * rgb.blueF() > 0.7;
}

// Starts from a bold system font in the mark's colour with no outline or shadow, and each style
// changes just what differs. Label outline keeps the defaults, since its box supplies the
// contrast.
Look look(const Annotation& a) {
    const double size = a.drawnFontSize();
    const bool light = isLight(a.color);
    Look look{DS::systemFont(size, QFont::Bold), a.color, std::nullopt, 0, std::nullopt};
    switch (a.textStyle) {
    case TextStyle::plain:
        look.shadow = DropShadow{QPointF(0, 1), 2, QColor(0, 0, 0, 89)};
        break;
    case TextStyle::outlined:
        // A stroke of 5 % of the font size around filled glyphs.
        look.outline = light ? QColor(Qt::black) : QColor(Qt::white);
        look.outlineWidth = 0.05 * size;
        break;
    case TextStyle::pill:
        look.foreground = light ? QColor(Qt::black) : QColor(Qt::white);
        break;
    case TextStyle::labelOutline:
        break;
    case TextStyle::highlight:
        look.foreground = Qt::black;
        break;
    case TextStyle::shadow:
        look.foreground = Qt::white;
        // The blur grows with the text but not below 4: size 12 would give 3 and gets 4, size 20
        // gives 5.
        look.shadow = DropShadow{QPointF(0, 2), std::max(0.25 * size, 4.0), QColor(0, 0, 0, 217)};
        break;
    case TextStyle::code:
        look.font = DS::monospacedFont(0.9 * size, QFont::DemiBold);
        break;
    }
    return look;
}

// The width is that of the widest line. The last line adds its height without the gap below it, so
// three lines take one height plus two line spacings. An empty string still splits into one line
// and measures one line high and zero wide.
QSizeF measure(const QString& text, const QFont& font) {
    const QFontMetricsF metrics(font);
    const QStringList lines = text.split(QLatin1Char('\n'));
    double width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    return QSizeF(width, metrics.height() + (lines.size() - 1) * metrics.lineSpacing());
}

QPainterPath outline(const QString& text, const QFont& font, QPointF origin) {
    const QFontMetricsF metrics(font);
    QPainterPath path;
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Text is added to a path by its baseline, so the ascent moves the first line down until its
    // top touches the origin.
    for (qsizetype i = 0; i < lines.size(); ++i)
        path.addText(origin + QPointF(0, metrics.ascent() + i * metrics.lineSpacing()), font,
                     lines[i]);
    return path;
}

QPointF textOrigin(const Annotation& a) {
    return a.start + (isBoxed(a.textStyle) ? QPointF(10, 5) : QPointF(2, 0));
}

QRectF caretRect(const Annotation& a, qsizetype position) {
    const QFontMetricsF metrics(look(a).font);
    // A negative position is raised to 0 because left() would return the whole string for it; one
    // past the end also yields the whole string, which puts the caret after the last character.
    const QString before = a.text.left(std::max<qsizetype>(position, 0));
    const qsizetype line = before.count(QLatin1Char('\n'));
    const QString lineStart = before.mid(before.lastIndexOf(QLatin1Char('\n')) + 1);
    const QPointF top =
        textOrigin(a) + QPointF(metrics.horizontalAdvance(lineStart), line * metrics.lineSpacing());
    return QRectF(top, QSizeF(1, metrics.height()));
}

QRectF textRect(const Annotation& a) {
    const QSizeF measured = measure(a.text.isEmpty() ? QStringLiteral(" ") : a.text, look(a).font);
    // Twice the inset of textOrigin(), so the padding is equal on opposite sides: 10 and 5 become
    // 20 and 10, 2 and 0 become 4 and 0. Change both together.
    const QSizeF extra = isBoxed(a.textStyle) ? QSizeF(20, 10) : QSizeF(4, 0);
    return QRectF(a.start, QSizeF(std::ceil(measured.width()) + extra.width(),
                                  std::ceil(measured.height()) + extra.height()));
}

void draw(const Annotation& a, QPainter& painter) {
    if (a.text.isEmpty())
        return;
    const QRectF box = textRect(a);
    drawBox(a, painter, box);

    const Look style = look(a);
    const QPainterPath glyphs = outline(a.text, style.font, textOrigin(a));
    const auto paint = [&](QPainter& p) {
        // The outline goes over the fill and is centred on the glyph edge, so half its width
        // covers the letter: at size 40 it is 2 wide, 1 inside and 1 outside.
        p.fillPath(glyphs, style.foreground);
        if (style.outline)
            p.strokePath(glyphs, QPen(*style.outline, style.outlineWidth, Qt::SolidLine,
                                      Qt::RoundCap, Qt::RoundJoin));
    };
    // The shadow is made from the same paint function, so it would include an outline if a look
    // had both.
    if (style.shadow)
        style.shadow->paint(painter, glyphs.boundingRect(), paint);
    paint(painter);
}

} // namespace AnnotationText
