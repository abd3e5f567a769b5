#pragma once

#include "annotate/document/Annotation.h"
#include "annotate/document/DropShadow.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRectF>
#include <optional>

// How text marks look and measure. Glyphs are drawn as outlines measured without a paint
// device, so a text has the same box on the canvas, in exports and in tests.
namespace AnnotationText {

// How one text style paints its string.
struct Look {
    QFont font;
    QColor foreground;
    std::optional<QColor> outline; // filled and outlined glyphs
    double outlineWidth = 0;
    std::optional<DropShadow> shadow;
};

// Whether a colour needs dark text on it (its sRGB luma is above 0.7).
bool isLight(const QColor& color);

Look look(const Annotation& a);
// The mark's box: origin at `start`, the measured string (a single space when empty) plus
// the style's padding.
QRectF textRect(const Annotation& a);
// Where the string's first line starts (its top-left corner) inside textRect().
QPointF textOrigin(const Annotation& a);
// The insertion point before character `position` of the mark's text: a bar one point
// wide, as tall as a line of the mark's font.
QRectF caretRect(const Annotation& a, qsizetype position);
// The box and the string; an empty text draws nothing.
void draw(const Annotation& a, QPainter& painter);

// The measured size of a string in a font; lines are split at line feeds.
QSizeF measure(const QString& text, const QFont& font);
// The glyph outlines of a string whose top-left corner is `origin`.
QPainterPath outline(const QString& text, const QFont& font, QPointF origin);

} // namespace AnnotationText
