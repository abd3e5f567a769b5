#pragma once

#include "annotate/canvas/AnnotateCanvasMapping.h"
#include "annotate/canvas/AnnotateCanvasState.h"

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>

class AnnotateDocument;

// Paints the annotation canvas: the dotted backdrop, the page with its shadow and a checker
// where the composition is transparent, the composition itself (with the draft and without
// the text being edited), then the selection frame and handles and the crop overlay.
// Keeps the page shadow, which only changes with the page's size.
class AnnotateCanvasPainter {
public:
    static constexpr double handleRadius = 5;

    void paint(QPainter& painter, AnnotateDocument& doc, const AnnotateCanvasMapping& mapping,
               const AnnotateCanvasState& state, const QRectF& bounds);

    // "<width> × <height>   Return to crop · Esc to cancel", sizes truncated to whole points.
    static QString cropLabel(const QRectF& crop);
    // The part of the image that applying `crop` keeps, in document points: the size the
    // crop's label shows. `crop` itself when it keeps nothing.
    static QRectF keptCrop(const AnnotateDocument& doc, const QRectF& crop);
    // Where the label of a crop shown at `viewCrop` goes: below it, or inside its bottom when
    // it would reach within 4 points of the view's bottom edge.
    static QRectF cropLabelRect(const QRectF& viewCrop, const QRectF& crop, const QRectF& bounds);

private:
    static constexpr double handleSpriteReach = 12; // handle radius plus its shadow

    void paintPageShadow(QPainter& painter, const QRectF& page);
    static const QImage& handleSprite(double ratio);
    static void paintSelection(QPainter& painter, const AnnotateDocument& doc,
                               const AnnotateCanvasMapping& mapping);
    static void paintCrop(QPainter& painter, const AnnotateDocument& doc,
                          const AnnotateCanvasMapping& mapping, const QRectF& crop,
                          const QRectF& bounds);

    QImage pageShadow_; // for pageShadowSize_ at pageShadowRatio_
    QSizeF pageShadowSize_;
    double pageShadowRatio_ = 0;
};
