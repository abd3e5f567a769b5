/*
 * Draws marks into small off-screen images and checks single pixels, then checks the geometry
 * behind bounds, handles and picking. The drawing tests go through render(), which prepares a
 * complete input from a list of marks and returns the finished picture. Pixels are probed both on
 * a mark and just beside it, so a shape that is too large fails as well as one that is missing.
 * The geometry tests call their functions directly and compare exact numbers.
 */
#include "annotate/document/AnnotationRenderer.h"
#include "annotate/document/AnnotationGeometry.h"
#include "annotate/document/AnnotationText.h"
#include "annotate/document/EffectImages.h"

#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

namespace {

namespace G = AnnotationGeometry;

QImage filled(int w, int h, QColor color) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// Red and 4 wide unless told otherwise. Freehand marks pass empty start and end points here and
// get their points from the caller afterwards.
Annotation mark(AnnotationTool tool, QPointF start, QPointF end, double width = 4) {
    Annotation a;
    a.tool = tool;
    a.start = start;
    a.end = end;
    a.color = Qt::red;
    a.lineWidth = width;
    return a;
}

Annotation arrow(ArrowStyle style, QPointF start, QPointF end) {
    Annotation a = mark(AnnotationTool::arrow, start, end);
    a.arrowStyle = style;
    return a;
}

// Draws the marks over a 200 × 200 base at scale 1.
QImage render(const QList<Annotation>& marks, QImage base = filled(200, 200, Qt::white),
              std::optional<QUuid> hidden = std::nullopt) {
    AnnotationRenderer::Input input;
    input.base = base;
    // The size is in points; it equals the pixel size only because the scale is 1.
    input.size = QSizeF(base.size());
    input.annotations = marks;
    input.hiddenID = hidden;
    const ScreenImage screen{base, 1};
    // Both effect images come from the same base on every call, so a list may hold blur and
    // pixelate marks without further setup.
    input.blurred = EffectImages::makeBlurred(screen);
    input.pixelated = EffectImages::makePixelated(screen);
    QImage out(base.size(), QImage::Format_ARGB32_Premultiplied);
    // Starting transparent means that the white the tests look for has to come from draw()
    // painting the base.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    AnnotationRenderer::draw(input, painter);
    // Painting ends before the image is handed out; otherwise the painter would still be active on
    // it at the return.
    painter.end();
    return out;
}

// Leaves room for antialiasing at the edge of a stroke, yet rejects a half-covered pixel over
// white, whose green and blue are far above 60.
bool isRed(QRgb p) {
    return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
}

// Stricter than isRed, so that even a light tint or a dimmed area fails.
bool isWhite(QRgb p) {
    return qRed(p) > 245 && qGreen(p) > 245 && qBlue(p) > 245;
}

} // namespace

TEST(AnnotationRenderer, ShapesCoverTheirStrokesOnly) {
    // The probes sit close to the outlines. The rectangle's left edge, for instance, is centred on
    // x 20 and 4 wide. The filled rectangle is given with its corners swapped, and (23, 23) is
    // inside the ellipse's box but outside its curve. The curved arrow is 160 long, so its control
    // point is 40 above the chord, at y 110, and the curve's middle is halfway there, at y 130:
    // red near 128, white on the chord and near the control point.
    const struct {
        const char* name;
        Annotation mark;
        QList<QPoint> red;
        QList<QPoint> white;
    } cases[] = {
        {"rectangle",
         mark(AnnotationTool::rectangle, {20, 20}, {100, 100}),
         {{20, 60}, {100, 60}},
         {{60, 60}, {60, 10}}},
        {"filled rectangle",
         mark(AnnotationTool::filledRectangle, {100, 100}, {20, 20}),
         {{60, 60}, {22, 60}},
         {{110, 60}}},
        {"ellipse",
         mark(AnnotationTool::ellipse, {20, 20}, {100, 100}),
         {{60, 20}, {20, 60}},
         {{60, 60}, {23, 23}}},
        {"line",
         mark(AnnotationTool::line, {20, 100}, {180, 100}, 6),
         {{100, 100}, {30, 101}},
         {{100, 90}}},
        {"tapered arrow",
         arrow(ArrowStyle::tapered, {20, 100}, {180, 100}),
         {{100, 100}, {170, 100}, {165, 106}, {165, 94}},
         {{100, 92}, {150, 112}}},
        {"classic arrow",
         arrow(ArrowStyle::line, {20, 100}, {180, 100}),
         {{100, 100}, {163, 108}, {163, 92}},
         {{163, 100 + 16}, {100, 92}}},
        {"double-headed arrow",
         arrow(ArrowStyle::double_, {20, 100}, {180, 100}),
         {{100, 100}, {30, 104}, {170, 96}},
         {{100, 110}}},
        {"curved arrow",
         arrow(ArrowStyle::curved, {20, 150}, {180, 150}),
         {{100, 128}, {170, 146}},
         {{100, 150}, {100, 112}}},
    };
    for (const auto& c : cases) {
        const QImage out = render({c.mark});
        // With DUMP set in the environment, each picture is written to /tmp for looking at when a
        // probe fails.
        if (qEnvironmentVariableIsSet("DUMP"))
            out.save(QStringLiteral("/tmp/annot_%1.png").arg(c.name));
        for (QPoint p : c.red)
            EXPECT_TRUE(isRed(out.pixel(p))) << c.name << " red at " << p.x() << "," << p.y();
        for (QPoint p : c.white)
            EXPECT_TRUE(isWhite(out.pixel(p))) << c.name << " white at " << p.x() << "," << p.y();
    }
}

TEST(AnnotationRenderer, FreehandCounterTextAndImage) {
    Annotation dot = mark(AnnotationTool::pencil, {}, {}, 8);
    // A stroke of a single point has no length but must still show as a dot. At 8 wide it ends
    // well before the probe at x 62.
    dot.points = {{50, 50}};
    Annotation highlighter = mark(AnnotationTool::highlighter, {}, {});
    highlighter.color = QColor(255, 255, 0);
    highlighter.points = {{20, 150}, {100, 150}, {180, 150}};
    Annotation counter = mark(AnnotationTool::counter, {150, 50}, {150, 50});
    counter.number = 3;
    Annotation label = mark(AnnotationTool::text, {20, 90}, {20, 90});
    label.text = "Hi";
    label.textStyle = TextStyle::pill;
    Annotation layer = mark(AnnotationTool::image, {120, 90}, {160, 130});
    // The 10 × 10 picture is stretched over 40 × 40 points. The probe at (140, 110) is 20 points
    // in from the corner, where an unscaled picture would not reach.
    layer.image = filled(10, 10, Qt::green);

    const QImage out = render({dot, highlighter, counter, label, layer});
    if (qEnvironmentVariableIsSet("DUMP"))
        out.save("/tmp/annot_misc.png");
    EXPECT_TRUE(isRed(out.pixel(50, 50)));
    EXPECT_TRUE(isWhite(out.pixel(62, 50)));
    // Highlighter: 40 % yellow multiplied into white, 18 points wide.
    const QRgb marker = out.pixel(100, 150);
    // Yellow has full red, so multiplying leaves red at 255, while blue loses 40 %: 255 × 0.6 =
    // 153.
    EXPECT_EQ(qRed(marker), 255);
    EXPECT_NEAR(qBlue(marker), 153, 3);
    // Half of 18 is 9, so the stroke ends at y 159.
    EXPECT_TRUE(isWhite(out.pixel(100, 161)));
    // Counter: a disc 30 across with a white ring just inside its edge.
    EXPECT_TRUE(isRed(out.pixel(138, 50)));
    // The disc's radius of 15 puts its left edge at x 135. So 136 is in the ring, 138 is past it
    // and 131 is outside the disc.
    EXPECT_TRUE(isWhite(out.pixel(136, 50)));
    EXPECT_TRUE(isWhite(out.pixel(131, 50)));
    // The pill's colour behind white text.
    EXPECT_TRUE(isRed(out.pixel(24, 95)));
    EXPECT_EQ(out.pixel(140, 110), qRgb(0, 255, 0));
}

TEST(AnnotationRenderer, BlurAndPixelateShowTheirImagesInsideTheirRectangles) {
    QImage base = filled(200, 200, Qt::white);
    // The temporary painter is gone at the end of this statement, so nothing is still painting on
    // the base when it is read. Columns 0 to 99 turn black.
    QPainter(&base).fillRect(0, 0, 100, 200, Qt::black);
    const Annotation blur = mark(AnnotationTool::blur, {60, 20}, {140, 80});
    const Annotation pixelate = mark(AnnotationTool::pixelate, {60, 120}, {140, 180});
    const QImage out = render({blur, pixelate}, base);
    const QRgb edge = out.pixel(100, 50);
    // Blurring mixes the two halves at their border into a grey. Without it this pixel would be
    // plain white.
    EXPECT_GT(qRed(edge), 40);
    EXPECT_LT(qRed(edge), 215);
    EXPECT_EQ(out.pixel(100, 10), qRgb(255, 255, 255)); // outside: untouched
    EXPECT_EQ(out.pixel(99, 10), qRgb(0, 0, 0));
    // Made again from the same base, so the expected pixel does not depend on how large the blocks
    // are.
    const QImage pixelated = EffectImages::makePixelated(ScreenImage{base, 1});
    EXPECT_EQ(out.pixel(100, 150), pixelated.pixel(100, 150));
    EXPECT_EQ(out.pixel(100, 190), qRgb(255, 255, 255));
}

TEST(AnnotationRenderer, OverlappingSpotlightsLeaveTheirOverlapBright) {
    // The two holes share the square from 80 to 120. Joining them so that an overlap cancels out,
    // as an odd-even fill does, would dim that square again.
    const Annotation left = mark(AnnotationTool::spotlight, {20, 20}, {120, 120});
    const Annotation right = mark(AnnotationTool::spotlight, {80, 80}, {180, 180});
    const QImage out = render({left, right});
    EXPECT_TRUE(isWhite(out.pixel(100, 100))); // in both
    EXPECT_TRUE(isWhite(out.pixel(40, 40)));
    EXPECT_TRUE(isWhite(out.pixel(160, 160)));
    // 255 × 0.45 is 114.75, hence 115.
    EXPECT_NEAR(qRed(out.pixel(10, 190)), 115, 2); // dimmed by black at 55 %

    // A spotlight 1 point wide cuts no hole: everything is dimmed.
    const QImage thin = render({mark(AnnotationTool::spotlight, {50, 50}, {51, 150})});
    EXPECT_NEAR(qRed(thin.pixel(50, 100)), 115, 2);
}

TEST(AnnotationRenderer, HiddenMarkIsNotDrawnButHiddenEffectsApply) {
    const Annotation box = mark(AnnotationTool::filledRectangle, {20, 20}, {60, 60});
    EXPECT_TRUE(isWhite(render({box}, filled(200, 200, Qt::white), box.id).pixel(40, 40)));
    // Unlike the box above, a hidden spotlight keeps its effect: (100, 100) is outside its
    // rectangle and still comes out dimmed.
    const Annotation spot = mark(AnnotationTool::spotlight, {20, 20}, {60, 60});
    EXPECT_NEAR(qRed(render({spot}, filled(200, 200, Qt::white), spot.id).pixel(100, 100)), 115, 2);
}

TEST(AnnotationGeometry, CurvedArrowControlHandlesAndCurve) {
    const Annotation a = arrow(ArrowStyle::curved, {0, 0}, {100, 0});
    // With no control point of its own, the arrow bends by a quarter of its length: 100 / 4 = 25,
    // upwards because y grows downwards.
    EXPECT_EQ(G::effectiveControl(a), QPointF(50, -25));
    EXPECT_EQ(G::handles(a), (QList<QPointF>{{0, 0}, {100, 0}, {50, -25}}));
    // Two segments give three points. The middle one is at half the control point's height, since
    // the curve is pulled towards that point without reaching it.
    const QList<QPointF> curve = G::curvePoints(a, 2);
    ASSERT_EQ(curve.size(), 3);
    EXPECT_EQ(curve[1], QPointF(50, -12.5));
    EXPECT_TRUE(G::hitTest(a, {50, -12}, 4));
    // Picking follows the curve, not the straight line between the ends, which is 12.5 away here.
    EXPECT_FALSE(G::hitTest(a, {50, 0}, 4));
    // The box around both ends and the control point is 100 × 25. It grows by 8 on each side to
    // 116 × 41.
    EXPECT_EQ(G::bounds(a), QRectF(-8, -33, 116, 41));
}

TEST(AnnotationGeometry, BoundsAndPicking) {
    Annotation counter = mark(AnnotationTool::counter, {50, 50}, {50, 50});
    EXPECT_EQ(G::bounds(counter), QRectF(35, 35, 30, 30));
    counter.lineWidth = 1;
    EXPECT_EQ(G::counterDiameter(counter), 22);

    Annotation pencil = mark(AnnotationTool::pencil, {}, {});
    // A stroke without points has an empty box and can't be hit, even at the origin.
    EXPECT_EQ(G::bounds(pencil), QRectF());
    EXPECT_FALSE(G::hitTest(pencil, {0, 0}, 10));
    pencil.points = {{10, 10}, {30, 10}};
    // (20, 14) is 4 from the line, just half the stroke's width plus the tolerance, and still
    // counts. At 7 away the next probe misses.
    EXPECT_TRUE(G::hitTest(pencil, {20, 14}, 2));
    EXPECT_FALSE(G::hitTest(pencil, {20, 17}, 2));

    Annotation empty = mark(AnnotationTool::text, {10, 10}, {10, 10});
    empty.textStyle = TextStyle::pill;
    EXPECT_GT(G::bounds(empty).width(), 20); // a single space plus the pill's padding
    EXPECT_TRUE(G::hitTest(empty, {12, 12}, 6));
    // The corners are given right to left; the bounds come back normalised.
    EXPECT_EQ(G::bounds(mark(AnnotationTool::crop, {30, 5}, {10, 25})), QRectF(10, 5, 20, 20));
    // A segment of no length is treated as a point, so there is no division by its zero length.
    EXPECT_EQ(G::distance({5, 5}, {0, 0}, {0, 0}), std::hypot(5, 5));
}

TEST(AnnotationRenderer, DegenerateArrowsStayFinite) {
    // Both ends coincide, so the arrow has no direction. Dividing by its length would put NaN or
    // infinity into the path.
    const QPainterPath path = AnnotationRenderer::arrowPath({10, 10}, {10, 10}, 4);
    for (int i = 0; i < path.elementCount(); ++i) {
        EXPECT_TRUE(std::isfinite(path.elementAt(i).x));
        EXPECT_TRUE(std::isfinite(path.elementAt(i).y));
    }
    for (ArrowStyle style : ArrowStyles::allCases())
        render({arrow(style, {50, 50}, {50, 50})}); // no crash, no NaN
    EXPECT_TRUE(AnnotationRenderer::smoothPath({}).isEmpty());
    EXPECT_TRUE(AnnotationText::isLight(Qt::yellow));
    EXPECT_FALSE(AnnotationText::isLight(Qt::red));
}
