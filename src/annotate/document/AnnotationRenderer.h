#pragma once

#include "annotate/document/Annotation.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QSizeF>
#include <QUuid>
#include <optional>

// Draws a document's base image and its marks with QPainter, antialiased, in document
// points (origin at the base's top-left, y downward): the caller sets the painter up so
// (the canvas scales points to view pixels, flattening scales them to image pixels). The
// canvas, exports and flattening all draw through here, so the screen and the saved image
// agree. Stateless.
namespace AnnotationRenderer {

// What one draw needs.
struct Input {
    QImage base;
    QSizeF size;                   // the base's size in points; the base fills (0, 0, size)
    QImage blurred;                // the whole base blurred; null unless some mark is a blur
    QImage pixelated;              // the whole base pixelated; null unless some mark is a pixelate
    QList<Annotation> annotations; // drawn in order, later ones on top
    std::optional<QUuid> hiddenID; // a mark not drawn (the text being edited in place)
};

// Base, blur and pixelate marks, spotlight dimming, then every drawable mark.
void draw(const Input& input, QPainter& painter);
// One mark of a drawable tool (nothing for select, crop, blur, pixelate and spotlight).
void drawShape(const Annotation& a, QPainter& painter);
// The arrow of an arrow mark in its style, in `color`.
void drawArrow(const Annotation& a, const QColor& color, QPainter& painter);

// The closed outline of a tapered arrow.
QPainterPath arrowPath(QPointF from, QPointF to, double width);
// The smoothed path of a freehand stroke; one point gives a tiny line, so a click leaves a
// dot.
QPainterPath smoothPath(const QList<QPointF>& points);

} // namespace AnnotationRenderer
