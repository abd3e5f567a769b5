/*
 * Builds fixed lists of annotations as plain data; nothing is drawn here. mark() fills in the
 * common look, text() adds words and a style on top, and the two sheet functions then override
 * single fields. Positions are in points from the top left, and the list order is the order in
 * which the marks are handed to a document.
 */
#include "selftest/RenderTestMarks.h"

#include "util/SystemColors.h"

#include <cmath>

namespace RenderTestMarks {
namespace {

// Sets one shared look so that marks differ only where a sheet changes them. Fields not named here
// keep the defaults of Annotation.
Annotation mark(AnnotationTool tool, QPointF start, QPointF end, const QColor& color) {
    Annotation a;
    a.tool = tool;
    a.start = start;
    a.end = end;
    a.color = color;
    a.lineWidth = 4;
    a.fontSize = 24;
    a.textStyle = TextStyle::plain;
    a.arrowStyle = ArrowStyle::tapered;
    return a;
}

// Text is placed by its start point alone; the end stays at the origin.
Annotation text(QPointF at, const QColor& color, const QString& words, TextStyle style) {
    Annotation a = mark(AnnotationTool::text, at, QPointF(0, 0), color);
    a.text = words;
    a.textStyle = style;
    return a;
}

QColor red() {
    return SystemColors::color(SystemColor::red);
}
QColor blue() {
    return SystemColors::color(SystemColor::blue);
}

} // namespace

QList<Annotation> toolSheet() {
    using T = AnnotationTool;
    QList<Annotation> marks{
        mark(T::blur, {40, 40}, {280, 120}, red()),
        mark(T::pixelate, {320, 40}, {560, 120}, red()),
        mark(T::spotlight, {600, 30}, {860, 140}, red()),
        mark(T::arrow, {60, 200}, {260, 300}, red()),
        mark(T::line, {300, 200}, {500, 300}, blue()),
        mark(T::rectangle, {540, 190}, {700, 300}, red()),
        mark(T::filledRectangle, {730, 190}, {860, 240}, Qt::black),
        mark(T::ellipse, {730, 250}, {860, 320}, blue()),
    };
    Annotation pencil =
        mark(T::pencil, {60, 380}, {60, 380}, SystemColors::color(SystemColor::green));
    // 41 points run from x = 60 to 300 and swing 20 either side of y = 380. Dividing by 3.0 keeps
    // the fraction; an integer division would turn the wave into steps.
    for (int k = 0; k <= 40; ++k)
        pencil.points.append(QPointF(60 + 6 * k, 380 + 20 * std::sin(k / 3.0)));
    marks.append(pencil);
    Annotation highlighter =
        mark(T::highlighter, {330, 372}, {330, 372}, SystemColors::color(SystemColor::yellow));
    highlighter.points = {QPointF(330, 372), QPointF(560, 372)};
    marks.append(highlighter);
    marks.append(text({330, 420}, red(), QStringLiteral("Plain text"), TextStyle::plain));
    marks.append(text({330, 470}, red(), QStringLiteral("Outlined"), TextStyle::outlined));
    marks.append(text({560, 420}, blue(), QStringLiteral("Label pill"), TextStyle::pill));
    // The counters land at x = 670, 720 and 770, each carrying its own number.
    for (int n = 1; n <= 3; ++n) {
        Annotation counter = mark(T::counter, QPointF(620 + 50 * n, 500), {0, 0}, red());
        counter.number = n;
        marks.append(counter);
    }
    return marks;
}

QList<Annotation> styleSheet() {
    QList<Annotation> marks;
    const ArrowStyle arrows[] = {ArrowStyle::tapered, ArrowStyle::line, ArrowStyle::double_,
                                 ArrowStyle::curved};
    for (int i = 0; i < 4; ++i) {
        Annotation a = mark(AnnotationTool::arrow, QPointF(40 + 170 * i, 150),
                            QPointF(170 + 170 * i, 60), red());
        a.arrowStyle = arrows[i];
        // The control point is the arrow's midpoint moved at right angles by a quarter of its
        // length. For the fourth arrow, from (550, 150) to (680, 60), the midpoint (615, 105)
        // becomes (592.5, 72.5). The 22.5 and 105 follow from the fixed heights 150 and 60 and
        // must change with them.
        if (a.arrowStyle == ArrowStyle::curved)
            a.control =
                QPointF((a.start.x() + a.end.x()) / 2 - 22.5, 105 - (a.end.x() - a.start.x()) / 4);
        marks.append(a);
    }
    const auto& styles = TextStyles::allCases();
    for (int i = 0; i < int(styles.size()); ++i) {
        // Four titles to a row, 180 apart, with rows 70 apart: index 5 is column 1 of row 1, at
        // (210, 270).
        Annotation a = text(QPointF((i % 4) * 180 + 30, (i / 4) * 70 + 200), blue(),
                            TextStyles::title(styles[size_t(i)]), styles[size_t(i)]);
        a.fontSize = 22;
        marks.append(a);
    }
    return marks;
}

} // namespace RenderTestMarks
