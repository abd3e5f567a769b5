/*
 * Pins down the plain values of the annotation model, with no window or document involved. The
 * first two tests hold the raw names of tools and styles to exact strings and send them back
 * through the parsing functions, keeping them apart from the titles shown to people. The remaining
 * tests work on Annotation itself: moving it, comparing it and limiting the sizes it is drawn
 * with.
 */
#include "annotate/document/Annotation.h"

#include <QSet>
#include <gtest/gtest.h>

TEST(AnnotationTool, RawValuesTitlesAndKeys) {
    const auto& tools = AnnotationTools::allCases();
    // Asserted, not just expected, because front() and back() below need a list that isn't empty.
    ASSERT_EQ(tools.size(), 15u);
    EXPECT_EQ(toString(tools.front()), "select");
    EXPECT_EQ(toString(tools.back()), "image");
    QSet<QChar> keys;
    for (AnnotationTool tool : tools) {
        EXPECT_EQ(annotationToolFromString(toString(tool)), tool);
        // The image tool is the one tool without a shortcut letter; its key is checked on its own
        // below.
        if (tool == AnnotationTool::image)
            continue;
        const QChar key = AnnotationTools::key(tool);
        EXPECT_TRUE(key >= 'a' && key <= 'z') << toString(tool).toStdString();
        keys.insert(key);
    }
    // 15 tools less the skipped one give 14 inserts. Two tools sharing a letter would collapse in
    // the set and leave 13.
    EXPECT_EQ(keys.size(), 14); // distinct
    EXPECT_EQ(AnnotationTools::key(AnnotationTool::image), QChar(0));
    EXPECT_EQ(AnnotationTools::title(AnnotationTool::filledRectangle), "Filled Rectangle");
    EXPECT_EQ(AnnotationTools::symbol(AnnotationTool::pixelate), "square.grid.3x3.fill");
    EXPECT_EQ(AnnotationTools::key(AnnotationTool::counter), 'n');

    // Parsing is exact: a capital, a trailing space, a lost inner capital or an empty string gives
    // no tool instead of a near match.
    for (const char* notRaw : {"Arrow", "arrow ", "filledrectangle", ""})
        EXPECT_FALSE(annotationToolFromString(notRaw).has_value()) << notRaw;
    for (AnnotationTool tool : tools) {
        EXPECT_EQ(AnnotationTools::isLinear(tool),
                  tool == AnnotationTool::arrow || tool == AnnotationTool::line);
        EXPECT_EQ(AnnotationTools::isFreehand(tool),
                  tool == AnnotationTool::pencil || tool == AnnotationTool::highlighter);
    }
}

TEST(AnnotationStyles, RawValuesAreCaseNamesNotTitles) {
    // "Label" and "Marker" are titles, of pill and highlight, so parsing must refuse them.
    // Accepting a title would let two spellings stand for one style.
    const struct {
        const char* raw;
        std::optional<TextStyle> style;
    } texts[] = {{"pill", TextStyle::pill},
                 {"labelOutline", TextStyle::labelOutline},
                 {"Label", std::nullopt},
                 {"Marker", std::nullopt},
                 {"Plain", std::nullopt}};
    for (const auto& c : texts)
        EXPECT_EQ(textStyleFromString(c.raw), c.style) << c.raw;
    EXPECT_EQ(TextStyles::title(TextStyle::pill), "Label");
    EXPECT_EQ(TextStyles::title(TextStyle::highlight), "Marker");
    EXPECT_EQ(TextStyles::allCases().size(), 7u);

    // The enumerator ends in an underscore because double is a C++ keyword; the raw name has none.
    EXPECT_EQ(toString(ArrowStyle::double_), "double");
    EXPECT_EQ(arrowStyleFromString("double"), ArrowStyle::double_);
    EXPECT_FALSE(arrowStyleFromString("Classic").has_value());
    EXPECT_EQ(ArrowStyles::title(ArrowStyle::line), "Classic");
    EXPECT_EQ(ArrowStyles::symbol(ArrowStyle::curved), "arrow.turn.up.right");
    for (ArrowStyle s : ArrowStyles::allCases())
        EXPECT_EQ(arrowStyleFromString(toString(s)), s);
}

TEST(Annotation, OffsetMovesEveryPointAndKeepsTheId) {
    Annotation a;
    a.tool = AnnotationTool::pencil;
    a.start = {1, 2};
    a.end = {3, 4};
    a.points = {{0, 0}, {5, 5}};
    const QUuid id = a.id;
    // Start goes from (1, 2) to (1 + 10, 2 - 1) = (11, 1). A control point that isn't set must
    // stay unset, not turn into the offset itself.
    a.offset(10, -1);
    EXPECT_EQ(a.start, QPointF(11, 1));
    EXPECT_EQ(a.end, QPointF(13, 3));
    EXPECT_EQ(a.points, (QList<QPointF>{{10, -1}, {15, 4}}));
    EXPECT_FALSE(a.control.has_value());
    EXPECT_EQ(a.id, id);

    // Once set, the control point moves along with the rest: (7 - 7, 7 + 3) = (0, 10).
    a.control = QPointF(7, 7);
    a.offset(-7, 3);
    EXPECT_EQ(a.control, QPointF(0, 10));
}

TEST(Annotation, EqualityCoversEveryField) {
    Annotation a;
    a.tool = AnnotationTool::highlighter;
    a.color = QColor(255, 0, 0);
    const Annotation copy = a;
    EXPECT_EQ(copy, a);
    EXPECT_NE(Annotation(), Annotation()); // fresh ids

    // Each change touches one field of a copy, so a field left out of the comparison makes its own
    // entry fail. Some are deliberately slight: red 254 against 255, alpha alone, and a control
    // point at the origin against none at all.
    const std::function<void(Annotation&)> changes[] = {
        [](Annotation& x) { x.exactWidth = true; },
        [](Annotation& x) { x.color = QColor(254, 0, 0); },
        [](Annotation& x) { x.color.setAlpha(128); },
        [](Annotation& x) { x.control = QPointF(); },
        [](Annotation& x) {
            x.points.append({0, 0});
        },
        [](Annotation& x) { x.number = 1; },
        [](Annotation& x) { x.textStyle = TextStyle::code; },
        [](Annotation& x) { x.arrowStyle = ArrowStyle::curved; },
        [](Annotation& x) { x.image = QImage(1, 1, QImage::Format_ARGB32_Premultiplied); },
        [](Annotation& x) { x.id = QUuid::createUuid(); },
        [](Annotation& x) { x.fontSize = 24.5; },
    };
    for (const auto& change : changes) {
        Annotation b = a;
        change(b);
        EXPECT_NE(a, b);
    }
}

TEST(Annotation, DrawnSizesStayInTheToolbarRanges) {
    // Drawn line widths are held to 0 to 11 and font sizes to 14 to 60. So 1e300 gives 11 and 60,
    // while a width of -3 and a font size of 0 rise to 0 and 14.
    const struct {
        double lineWidth, drawnLineWidth, fontSize, drawnFontSize;
    } cases[] = {{4, 4, 24, 24}, {0, 0, 14, 14}, {1e300, 11, 1e300, 60}, {-3, 0, 0, 14}};
    for (const auto& c : cases) {
        Annotation a;
        a.lineWidth = c.lineWidth;
        a.fontSize = c.fontSize;
        EXPECT_EQ(a.drawnLineWidth(), c.drawnLineWidth) << c.lineWidth;
        EXPECT_EQ(a.drawnFontSize(), c.drawnFontSize) << c.fontSize;
    }
}
