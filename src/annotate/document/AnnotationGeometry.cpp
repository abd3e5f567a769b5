/*
 * Works out boxes, handles, curve samples and hits from a mark's raw points. Two-point marks are
 * first put in order by rect, and freehand marks are measured from their path. hitTest builds on
 * the rest: strokes are tested by distance to their segments, other marks by their grown bounds.
 * Sizes come from the drawn line width, so an out-of-range stored width does not distort the
 * result.
 */
#include "annotate/document/AnnotationGeometry.h"

#include "annotate/document/AnnotationText.h"

#include <QLineF>
#include <algorithm>
#include <cmath>

namespace AnnotationGeometry {
namespace {

bool isArrowOrLine(const Annotation& a) {
    return a.tool == AnnotationTool::arrow || a.tool == AnnotationTool::line;
}

// The tool is checked as well, since every mark carries an arrowStyle, whether or not it is an
// arrow.
bool isCurvedArrow(const Annotation& a) {
    return a.tool == AnnotationTool::arrow && a.arrowStyle == ArrowStyle::curved;
}

QRectF grown(const QRectF& r, double by) {
    return r.adjusted(-by, -by, by, by);
}

// Needs at least one point; bounds checks for an empty path before calling.
QRectF pointsBox(const QList<QPointF>& points) {
    double minX = points.first().x(), maxX = minX;
    double minY = points.first().y(), maxY = minY;
    for (QPointF p : points) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    return QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
}

bool finite(QPointF p) {
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// A single point forms no segment, so it is measured directly; otherwise a dot left by a click
// could not be picked.
bool nearPolyline(const QList<QPointF>& points, QPointF p, double reach) {
    if (points.isEmpty())
        return false;
    if (points.size() == 1)
        return QLineF(p, points.first()).length() <= reach;
    for (qsizetype i = 1; i < points.size(); ++i)
        if (distance(p, points[i - 1], points[i]) <= reach)
            return true;
    return false;
}

} // namespace

QRectF rect(const Annotation& a) {
    return QRectF(QPointF(std::min(a.start.x(), a.end.x()), std::min(a.start.y(), a.end.y())),
                  QPointF(std::max(a.start.x(), a.end.x()), std::max(a.start.y(), a.end.y())));
}

// Turns the chord by a quarter and adds a quarter of it to the middle. From (0, 0) to (100, 0) the
// result is (50, -25), above the line because y runs downward. Swapping the ends puts it on the
// other side.
QPointF defaultControl(QPointF start, QPointF end) {
    const QPointF mid = (start + end) / 2;
    const QPointF d = end - start;
    return QPointF(mid.x() + d.y() / 4, mid.y() - d.x() / 4);
}

QPointF effectiveControl(const Annotation& a) {
    return a.control ? *a.control : defaultControl(a.start, a.end);
}

// A line width of 2 gives the minimum of 14, and 4 gives 18; with exactWidth they stay 2 and 4.
double highlighterWidth(const Annotation& a) {
    const double w = a.drawnLineWidth();
    return a.exactWidth ? w : std::max(4.5 * w, 14.0);
}

// Line widths up to 2 give the minimum of 22; a width of 4 gives 30.
double counterDiameter(const Annotation& a) {
    return std::max(4 * a.drawnLineWidth() + 14, 22.0);
}

// The order is fixed because callers use the index: ends first, then the control point, or the
// corners clockwise from the top left. Corners come from the ordered rectangle, so index 0 is the
// top left whichever way the mark was dragged.
QList<QPointF> handles(const Annotation& a) {
    switch (a.tool) {
    case AnnotationTool::arrow:
        if (isCurvedArrow(a))
            return {a.start, a.end, effectiveControl(a)};
        return {a.start, a.end};
    case AnnotationTool::line:
        return {a.start, a.end};
    case AnnotationTool::rectangle:
    case AnnotationTool::filledRectangle:
    case AnnotationTool::ellipse:
    case AnnotationTool::blur:
    case AnnotationTool::pixelate:
    case AnnotationTool::spotlight:
    case AnnotationTool::image: {
        const QRectF r = rect(a);
        return {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    }
    default:
        return {};
    }
}

QRectF bounds(const Annotation& a) {
    const double w = a.drawnLineWidth();
    switch (a.tool) {
    case AnnotationTool::arrow:
    case AnnotationTool::line: {
        QRectF r = rect(a);
        if (isCurvedArrow(a)) {
            // By hand: QRectF::united ignores rectangles of zero size.
            const QPointF c = effectiveControl(a);
            // A quadratic curve stays inside the triangle of its ends and control point, so this
            // box holds the whole curve, though it may be larger than needed.
            r = QRectF(QPointF(std::min(r.left(), c.x()), std::min(r.top(), c.y())),
                       QPointF(std::max(r.right(), c.x()), std::max(r.bottom(), c.y())));
        }
        return grown(r, 2 * w);
    }
    case AnnotationTool::pencil:
        return a.points.isEmpty() ? QRectF() : grown(pointsBox(a.points), w / 2);
    case AnnotationTool::highlighter:
        return a.points.isEmpty() ? QRectF() : grown(pointsBox(a.points), highlighterWidth(a) / 2);
    case AnnotationTool::text:
        return AnnotationText::textRect(a);
    case AnnotationTool::counter: {
        const double d = counterDiameter(a);
        // A counter is centred on start; end plays no part.
        return QRectF(a.start.x() - d / 2, a.start.y() - d / 2, d, d);
    }
    default:
        return rect(a);
    }
}

QList<QPointF> curvePoints(const Annotation& a, int segments) {
    segments = std::max(segments, 1);
    const QPointF c = effectiveControl(a);
    QList<QPointF> out;
    out.reserve(segments + 1);
    for (int i = 0; i <= segments; ++i) {
        // Both ends are included, with t running from 0 to 1. For (0, 0), control (50, -25) and
        // (100, 0), the middle sample is (50, -12.5).
        const double t = double(i) / segments;
        out.append((1 - t) * (1 - t) * a.start + 2 * (1 - t) * t * c + t * t * a.end);
    }
    return out;
}

double distance(QPointF p, QPointF a, QPointF b) {
    const QPointF d = b - a;
    const double lengthSquared = QPointF::dotProduct(d, d);
    if (lengthSquared > 0) {
        // Clamping keeps the nearest point on the segment. For p = (120, 0) and the segment (0, 0)
        // to (100, 0), 1.2 becomes 1 and the distance is 20.
        const double s = std::clamp(QPointF::dotProduct(p - a, d) / lengthSquared, 0.0, 1.0);
        return QLineF(p, a + s * d).length();
    }
    // Both ends coincide, so there is no direction to project on and the division above must be
    // avoided.
    return QLineF(p, a).length();
}

bool hitTest(const Annotation& a, QPointF point, double tolerance) {
    const double w = a.drawnLineWidth();
    // Must come before the arrow-or-line test, which also matches curved arrows and would measure
    // to the straight chord.
    if (isCurvedArrow(a))
        return nearPolyline(curvePoints(a, 24), point, std::max(tolerance, 1.5 * w));
    if (isArrowOrLine(a))
        return distance(point, a.start, a.end) <= std::max(tolerance, 1.5 * w);
    if (a.tool == AnnotationTool::pencil)
        return nearPolyline(a.points, point, tolerance + w);
    if (a.tool == AnnotationTool::highlighter)
        return nearPolyline(a.points, point, tolerance + highlighterWidth(a) / 2);
    // The whole inside counts, so even an unfilled rectangle is picked by a click in its middle.
    return grown(bounds(a), tolerance).contains(point);
}

bool isFinite(const Annotation& a) {
    if (!finite(a.start) || !finite(a.end) || (a.control && !finite(*a.control)))
        return false;
    if (!std::isfinite(a.lineWidth) || !std::isfinite(a.fontSize))
        return false;
    return std::all_of(a.points.begin(), a.points.end(), finite);
}

} // namespace AnnotationGeometry
