#pragma once

#include "annotate/document/Annotation.h"

#include <QList>
#include <QPointF>
#include <QRectF>

// The geometric questions the editor asks about one mark: its box, its handles, its curve
// and whether a point picks it. Lengths use the mark's drawn line width, so what is picked
// is what is drawn. Stateless; safe on any thread.
namespace AnnotationGeometry {

// The rectangle spanned by `start` and `end`, in either order.
QRectF rect(const Annotation& a);

// A curved arrow's control point: `control` when set, else a point a quarter of the chord's
// length to one side of the chord's middle (the curve every new curved arrow starts with).
QPointF effectiveControl(const Annotation& a);
QPointF defaultControl(QPointF start, QPointF end);

// A highlighter is wider than its line width unless the mark asks for the exact width.
double highlighterWidth(const Annotation& a);
// The diameter of a counter's disc.
double counterDiameter(const Annotation& a);

// Resize handles; the index of a handle is how the canvas names it while resizing.
QList<QPointF> handles(const Annotation& a);
QRectF bounds(const Annotation& a);
// segments + 1 samples of a curved arrow's curve; segments must be at least 1.
QList<QPointF> curvePoints(const Annotation& a, int segments);
// The distance from p to the segment a–b.
double distance(QPointF p, QPointF a, QPointF b);
bool hitTest(const Annotation& a, QPointF point, double tolerance);

// Whether every number of the mark is finite: marks with NaN or infinite points can be
// neither drawn nor saved, so the document refuses them.
bool isFinite(const Annotation& a);

} // namespace AnnotationGeometry
