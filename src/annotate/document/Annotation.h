#pragma once

#include "annotate/document/AnnotationTool.h"
#include "annotate/document/ArrowStyle.h"
#include "annotate/document/TextStyle.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>
#include <QUuid>
#include <optional>

// One vector mark on a screenshot. Points are in document points: the base image's pixels
// divided by its scale, origin at the top-left, y downward; they may lie outside the base.
// The defaults are those of a blank mark: a fresh id, the clear colour, no path, no text.
struct Annotation {
    QUuid id = QUuid::createUuid();
    AnnotationTool tool = AnnotationTool::select;
    QPointF start;
    QPointF end;           // box-shaped marks: the corner opposite `start`, in either order
    QList<QPointF> points; // pencil and highlighter paths, in drawing order
    QColor color = QColor(Qt::transparent);
    double lineWidth = 0;
    QString text;
    double fontSize = 24;
    TextStyle textStyle = TextStyle::plain;
    qint64 number = 0; // what a counter shows
    ArrowStyle arrowStyle = ArrowStyle::tapered;
    std::optional<QPointF> control; // a curved arrow's control point
    QImage image;                   // an image layer's picture; null for every other mark
    bool exactWidth = false;        // highlighter drawn exactly `lineWidth` wide

    bool hasImage() const { return !image.isNull(); }

    // Moves every point of the mark (ends, path and control point) by (dx, dy).
    void offset(double dx, double dy);

    // Sizes as drawn: project files can carry any number, so the renderer draws within the
    // ranges the toolbar offers (line widths up to 11, font sizes 14 to 60).
    double drawnLineWidth() const;
    double drawnFontSize() const;

    // Field-by-field over all fifteen fields; the document's change detection relies on it.
    friend bool operator==(const Annotation& a, const Annotation& b);
};
