/*
 * Paints a document in layers: the base, then blur and pixelate areas, then spotlight dimming,
 * then the shapes. draw runs the layers and hands each visible shape to drawShape, which picks the
 * routine for its tool. Blur and pixelate areas are cut from ready-made copies of the whole base,
 * except for marks that carry their own image. Painter state is saved and restored round each
 * step, so hints, clips and blend modes do not leak into the next. Geometry comes from
 * AnnotationGeometry, which hit testing uses as well.
 */
#include "annotate/document/AnnotationRenderer.h"

#include "annotate/document/AnnotationGeometry.h"
#include "annotate/document/AnnotationText.h"
#include "annotate/document/DropShadow.h"
#include "design/DS.h"

#include <QLineF>
#include <algorithm>
#include <cmath>

namespace AnnotationRenderer {
namespace {

namespace G = AnnotationGeometry;

constexpr double dimAlpha = 0.55;

double length(QPointF v) {
    return std::hypot(v.x(), v.y());
}

// A quarter turn that keeps the length, so a unit direction gives a unit normal.
QPointF normal(QPointF u) {
    return QPointF(-u.y(), u.x());
}

// A filled triangle whose tip is `tip`, pointing away from `from`.
QPainterPath triangleHead(QPointF tip, QPointF from, double headLength) {
    const QPointF d = tip - from;
    // The floor avoids dividing by zero. If tip and from coincide, u is zero and the triangle
    // shrinks to a point.
    const QPointF u = d / std::max(length(d), 0.001);
    const QPointF n = normal(u);
    const QPointF base = tip - u * headLength;
    QPainterPath path(tip);
    // Half the base is 0.62 of the length: a head 20 long is 24.8 wide.
    path.lineTo(base + n * 0.62 * headLength);
    path.lineTo(base - n * 0.62 * headLength);
    path.closeSubpath();
    return path;
}

QPen strokePen(const QColor& color, double width) {
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Paints `paint` with the standard shadow under it.
template <typename Paint> void withShadow(const Annotation& a, QPainter& painter, Paint paint) {
    // The shadow goes first so that the mark covers it. The callback is also handed to the shadow,
    // so it must draw only through the painter it receives and set its own pen and brush.
    DropShadow::standard(a.drawnLineWidth()).paint(painter, G::bounds(a), paint);
    paint(painter);
}

void drawImageUpright(QPainter& painter, const QImage& image, const QRectF& target) {
    painter.drawImage(target, image, QRectF(image.rect()));
}

void drawCounter(const Annotation& a, QPainter& painter) {
    const double d = G::counterDiameter(a);
    const QRectF disc(a.start.x() - d / 2, a.start.y() - d / 2, d, d);
    withShadow(a, painter, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(a.color);
        p.drawEllipse(disc);
    });
    // Half the ring's width, so the ring's outer edge meets the edge of the disc. A disc of 22
    // gets a ring 1.54 wide, inset by 0.77.
    const double inset = 0.035 * d;
    painter.setPen(QPen(Qt::white, std::max(0.07 * d, 1.5)));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(disc.adjusted(inset, inset, -inset, -inset));

    const QString label = QString::number(a.number);
    const QFont font = DS::systemFont(0.52 * d, QFont::Bold);
    const QSizeF size = AnnotationText::measure(label, font);
    // Centres the label by its measured size. The font scales with the disc, but a longer number
    // does not shrink it.
    const QPointF origin = disc.center() - QPointF(size.width() / 2, size.height() / 2);
    painter.fillPath(AnnotationText::outline(label, font, origin),
                     AnnotationText::isLight(a.color) ? Qt::black : Qt::white);
}

void drawImageLayer(const Annotation& a, QPainter& painter) {
    if (!a.hasImage())
        return;
    const QRectF r = G::rect(a);
    const DropShadow shadow{QPointF(0, 3), 14, QColor(0, 0, 0, 77)};
    // White paper lies under the picture and shows through its transparent parts. The shadow is
    // that of the full rectangle, not of the picture's outline.
    const auto paper = [&](QPainter& p) { p.fillRect(r, Qt::white); };
    shadow.paint(painter, r, paper);
    paper(painter);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawImageUpright(painter, a.image, r);
}

void drawHighlighter(const Annotation& a, QPainter& painter) {
    QColor ink = a.color;
    // Scales the colour's own alpha: opaque ink becomes 0.4 and half-transparent ink 0.2.
    ink.setAlphaF(ink.alphaF() * 0.4f);
    // Multiply can only darken, so dark text under the stroke stays readable. The caller's restore
    // ends this mode.
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.setPen(QPen(ink, G::highlighterWidth(a), Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // The stroke is painted as one path, so places where it crosses itself do not get darker.
    painter.drawPath(smoothPath(a.points));
}

// Dims everything outside the spotlights. The holes are cut as one union, so where two
// spotlights overlap the picture stays bright.
void drawSpotlights(const Input& input, QPainter& painter) {
    QPainterPath holes;
    holes.setFillRule(Qt::WindingFill);
    bool any = false;
    for (const Annotation& a : input.annotations) {
        if (a.tool != AnnotationTool::spotlight)
            continue;
        // Set before the size check, so a spotlight too small to cut a hole still dims the
        // picture, for example just after a drag begins.
        any = true;
        const QRectF r = G::rect(a);
        // The radius is at most half a side: a spotlight 10 wide gets a horizontal radius of 5
        // instead of 8.
        if (r.width() > 1 && r.height() > 1)
            holes.addRoundedRect(r, std::min(r.width() / 2, 8.0), std::min(r.height() / 2, 8.0));
    }
    if (!any)
        return;
    QPainterPath dim;
    dim.addRect(QRectF(QPointF(0, 0), input.size));
    // simplified merges overlapping holes into one outline before they are cut out.
    if (!holes.isEmpty())
        dim = dim.subtracted(holes.simplified());
    painter.fillPath(dim, QColor::fromRgbF(0, 0, 0, float(dimAlpha)));
}

// Where the painter's clip lets paint land, grown by the reach of any shadow (at most about
// 30 device pixels), in user space; none without a clip. A repaint of a small area skips
// the marks that cannot touch it.
std::optional<QRectF> clipReach(const QPainter& painter) {
    if (!painter.hasClipping())
        return std::nullopt;
    // The determinant is the area scale, so its root turns device pixels into user units. At a
    // scale of 2 it is 4, and 40 pixels become 20 points.
    const double det = std::abs(painter.deviceTransform().determinant());
    const double reach = det > 0 ? 40 / std::sqrt(det) : 0;
    return painter.clipBoundingRect().adjusted(-reach, -reach, reach, reach);
}

// A mark's bounds grown by its stroke.
QRectF paintedArea(const Annotation& a) {
    // The constant 2 gives even a mark of zero size and zero line width an area;
    // QRectF::intersects is false for an empty rectangle.
    const double grow = 2 * a.drawnLineWidth() + 2;
    return G::bounds(a).adjusted(-grow, -grow, grow, grow);
}

} // namespace

void draw(const Input& input, QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF full(QPointF(0, 0), input.size);

    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawImageUpright(painter, input.base, full);
    painter.restore();

    for (const Annotation& a : input.annotations) {
        if (a.tool == AnnotationTool::pixelate && a.hasImage()) {
            // A redaction that carries its own cells (made without the covered detail).
            painter.save();
            // Smoothing would blend neighbouring cells; without it they keep hard edges when
            // enlarged.
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            drawImageUpright(painter, a.image, G::rect(a));
            painter.restore();
            // Skips the shared effect below, which would otherwise be painted over these cells.
            continue;
        }
        const QImage* effect = a.tool == AnnotationTool::blur       ? &input.blurred
                               : a.tool == AnnotationTool::pixelate ? &input.pixelated
                                                                    : nullptr;
        // Skips marks of other tools, and effects whose image was not supplied.
        if (!effect || effect->isNull())
            continue;
        painter.save();
        // The effect image is drawn over the full area and clipped to the mark, so it lines up
        // with the base. Intersecting keeps the caller's own clip in force.
        painter.setClipRect(G::rect(a), Qt::IntersectClip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        drawImageUpright(painter, *effect, full);
        painter.restore();
    }

    painter.save();
    // Comes after the effects, which are dimmed along with the base, and before the shapes, which
    // keep their full colour.
    drawSpotlights(input, painter);
    painter.restore();

    // Read after the restores, so it is the caller's clip and not that of a blur or pixelate mark.
    const std::optional<QRectF> clip = clipReach(painter);
    // hiddenID matters only in this loop; the layers above do not look at it.
    for (const Annotation& a : input.annotations)
        if ((!input.hiddenID || a.id != *input.hiddenID) &&
            (!clip || paintedArea(a).intersects(*clip)))
            drawShape(a, painter);
}

void drawShape(const Annotation& a, QPainter& painter) {
    const double w = a.drawnLineWidth();
    const QRectF r = G::rect(a);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(strokePen(a.color, w));
    painter.setBrush(Qt::NoBrush);
    switch (a.tool) {
    case AnnotationTool::arrow:
        withShadow(a, painter, [&](QPainter& p) { drawArrow(a, a.color, p); });
        break;
    case AnnotationTool::line:
        withShadow(a, painter, [&](QPainter& p) {
            p.setPen(strokePen(a.color, w));
            p.drawLine(a.start, a.end);
        });
        break;
    case AnnotationTool::rectangle: {
        // Limited to half of each side. With a line width of 4 the radius is 6, but a box 10 high
        // brings it down to 5.
        const double radius = std::min({1.5 * w, r.width() / 2, r.height() / 2});
        withShadow(a, painter, [&](QPainter& p) {
            p.setPen(strokePen(a.color, w));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r, radius, radius);
        });
        break;
    }
    case AnnotationTool::filledRectangle: {
        const double radius = std::min({4.0, r.width() / 2, r.height() / 2});
        QPainterPath path;
        path.addRoundedRect(r, radius, radius);
        painter.fillPath(path, a.color);
        break;
    }
    case AnnotationTool::ellipse:
        withShadow(a, painter, [&](QPainter& p) {
            p.setPen(strokePen(a.color, w));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(r);
        });
        break;
    case AnnotationTool::pencil:
        // An empty path has no bounds to give the shadow and nothing to draw.
        if (!a.points.isEmpty())
            withShadow(a, painter, [&](QPainter& p) {
                p.setPen(strokePen(a.color, w));
                p.setBrush(Qt::NoBrush);
                p.drawPath(smoothPath(a.points));
            });
        break;
    case AnnotationTool::highlighter:
        if (!a.points.isEmpty())
            drawHighlighter(a, painter);
        break;
    case AnnotationTool::text:
        AnnotationText::draw(a, painter);
        break;
    case AnnotationTool::counter:
        drawCounter(a, painter);
        break;
    case AnnotationTool::image:
        drawImageLayer(a, painter);
        break;
    // Listed one by one instead of using a default, so compilers can warn when a new tool is not
    // handled. The effect and spotlight tools are painted by draw.
    case AnnotationTool::select:
    case AnnotationTool::crop:
    case AnnotationTool::blur:
    case AnnotationTool::pixelate:
    case AnnotationTool::spotlight:
        break;
    }
    painter.restore();
}

void drawArrow(const Annotation& a, const QColor& color, QPainter& painter) {
    const double w = a.drawnLineWidth();
    const double cap = 3.2 * w + 10;
    const QPointF chord = a.end - a.start;
    const double l = length(chord);
    const QPointF u = chord / std::max(l, 0.001);
    const QPointF n = normal(u);
    // Half the arrow's length, but at least 6 and at most cap. With a line width of 4 the cap is
    // 22.8: a length of 100 gives 22.8, 20 gives 10 and 8 gives 6.
    const double head = std::min(std::max(l / 2, 6.0), cap);
    const QPen pen = strokePen(color, w);

    switch (a.arrowStyle) {
    case ArrowStyle::tapered:
        // The thin outline with round joins softens the corners of the filled shape.
        painter.setPen(strokePen(color, 1));
        painter.setBrush(color);
        painter.drawPath(arrowPath(a.start, a.end, w));
        break;
    case ArrowStyle::line: {
        const QPointF b = a.end - u * head;
        QPainterPath path(a.start);
        path.lineTo(a.end);
        // Both barbs are one run through the tip, so the pen's round join closes the point.
        path.moveTo(b + n * head / 2);
        path.lineTo(a.end);
        path.lineTo(b - n * head / 2);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        break;
    }
    case ArrowStyle::double_: {
        painter.setPen(pen);
        // The shaft stops short of both tips, under the heads, so that its round ends do not stick
        // out beyond the points.
        painter.drawLine(a.start + u * 0.8 * head, a.end - u * 0.8 * head);
        QPainterPath heads = triangleHead(a.end, a.start, head);
        heads.addPath(triangleHead(a.start, a.end, head));
        // On a short arrow the two heads overlap. Both turn the same way, so winding fill keeps
        // the overlap solid, where the default odd-even rule would leave a hole.
        heads.setFillRule(Qt::WindingFill);
        painter.fillPath(heads, color);
        break;
    }
    case ArrowStyle::curved: {
        const QPointF c = G::effectiveControl(a);
        const QPointF toControl = c - a.end;
        // The curve reaches its end along the line from the control point. Pulling the shaft back
        // along that line keeps it centred in the head, which points the same way.
        const QPointF v = toControl / std::max(length(toControl), 0.001);
        QPainterPath curve(a.start);
        curve.quadTo(c, a.end + v * 0.8 * head);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(curve);
        painter.fillPath(triangleHead(a.end, c, head), color);
        break;
    }
    }
}

QPainterPath arrowPath(QPointF from, QPointF to, double width) {
    const double tail = std::max(0.18 * width, 0.5);
    const double neck = std::max(0.55 * width, 1.0);
    const double l = std::max(length(to - from), 0.001);
    const double head = std::min(0.7 * l, 3.2 * width + 10);
    const double halfHead = 0.62 * head;
    const QPointF u = (to - from) / l;
    const QPointF n = normal(u);
    const QPointF b = to - u * head;
    // The outline runs up one side to the tip and back down the other. Reordering these points
    // would make it cross itself.
    QPainterPath path(from + n * tail);
    path.lineTo(b + n * neck);
    path.lineTo(b + n * halfHead);
    path.lineTo(to);
    path.lineTo(b - n * halfHead);
    path.lineTo(b - n * neck);
    path.lineTo(from - n * tail);
    path.closeSubpath();
    return path;
}

QPainterPath smoothPath(const QList<QPointF>& points) {
    QPainterPath path;
    if (points.isEmpty())
        return path;
    path.moveTo(points.first());
    if (points.size() == 1) {
        // A path with only a start point would draw nothing; with round caps this short line shows
        // as a dot.
        path.lineTo(points.first() + QPointF(0.1, 0));
        return path;
    }
    // Each inner point is a control point and each curve ends halfway to the next, so neighbouring
    // curves meet without a corner. For (0, 0), (10, 0), (10, 10) one curve bends at (10, 0) and
    // ends at (10, 5).
    for (qsizetype i = 1; i + 1 < points.size(); ++i)
        path.quadTo(points[i], (points[i] + points[i + 1]) / 2);
    // The curves stop halfway before the last point, and this covers the rest. With two points the
    // loop does not run and this is the whole stroke.
    path.lineTo(points.last());
    return path;
}

} // namespace AnnotationRenderer
