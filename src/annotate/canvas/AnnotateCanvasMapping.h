#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

class AnnotateDocument;

// Where a document lands in the canvas: the display (the background's canvas, or the
// content without one) fitted into the view's bounds within 28-point margins, never
// enlarged, centred on whole view points. Made afresh on every use; nothing is cached.
class AnnotateCanvasMapping {
public:
    static constexpr double margin = 28;

    static AnnotateCanvasMapping make(const AnnotateDocument& doc, const QRectF& bounds);
    // The fit of a display of `size` whose content lands at `offset` (document point p is
    // display point p + offset) in `bounds`.
    static AnnotateCanvasMapping fit(const QSizeF& size, QPointF offset, const QRectF& bounds);

    QRectF fitRect() const { return fitRect_; }
    // View points per document point; 0 when nothing fits.
    double viewScale() const { return viewScale_; }
    QPointF offset() const { return offset_; }
    // Pointer input means nothing while the view shows no document (an empty fit).
    bool usable() const { return viewScale_ > 0 && !fitRect_.isEmpty(); }

    QPointF toView(QPointF p) const;
    QPointF toDoc(QPointF v) const;
    // The view rectangle between toView of r's corners.
    QRectF toView(const QRectF& r) const;

    friend bool operator==(const AnnotateCanvasMapping&, const AnnotateCanvasMapping&) = default;

private:
    QRectF fitRect_;
    double viewScale_ = 0;
    QPointF offset_;
};
