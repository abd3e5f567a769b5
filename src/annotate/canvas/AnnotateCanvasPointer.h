#pragma once

#include "annotate/canvas/AnnotateCanvasMapping.h"
#include "annotate/document/Annotation.h"

#include <QPointF>
#include <QRect>
#include <QSizeF>
#include <optional>

class AnnotateCanvasView;

// What a press, drag and release do with each tool of the annotation canvas: draw new marks
// (kept in the canvas's draft until release), move and resize marks by their handles, span
// the crop rectangle, place counters and texts. One gesture makes at most one undo step.
// Positions come in view points and are turned into document points here.
class AnnotateCanvasPointer {
public:
    static constexpr double handleReach = 9;    // view points
    static constexpr double snapReach = 8;      // view points, crop edges and centre lines
    static constexpr double freehandStep = 1.5; // view points between freehand samples
    static constexpr double minimumCrop = 4;    // document points

    explicit AnnotateCanvasPointer(AnnotateCanvasView& view)
        : view_(view) {}

    void press(QPointF v, Qt::KeyboardModifiers modifiers, int clickCount);
    // The view area the drag changed: empty when nothing changed; the whole view when the
    // document's place in the view moved.
    QRect drag(QPointF v, Qt::KeyboardModifiers modifiers);
    void release(QPointF v);

    // The handle of `a` within reach of view point `v`.
    static std::optional<int> handleIndex(const AnnotateCanvasMapping& mapping, QPointF v,
                                          const Annotation& a);
    // Shift: lines and arrows turn to the nearest 45°; everything else becomes a square.
    static QPointF constrained(QPointF from, QPointF to, AnnotationTool tool);
    static QPointF clampToImage(QPointF p, const QSizeF& image);
    static QPointF snapToImageEdges(QPointF p, const QSizeF& image, double viewScale);
    // Whether a mark in progress is big enough to keep.
    static bool isMeaningful(const Annotation& a);

private:
    Annotation newMark(AnnotationTool tool, QPointF d) const;
    void pressWithTool(QPointF d, int clickCount, bool wasEditing);
    void dragMark(QPointF d, bool shift);
    void dragCrop(QPointF d, bool shift);
    // false: the event is ignored entirely
    bool dragDraft(QPointF d, bool shift);
    // The view area the current gesture paints: its mark with shadow, frame and handles, or
    // the crop rectangle with its label.
    QRectF gestureArea() const;
    bool cropShown() const;

    AnnotateCanvasView& view_;
};
